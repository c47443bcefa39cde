#pragma once
// Sets environment variables for one scope and puts the old values back at its end, also
// when an assertion leaves the test early.

#include <QByteArray>
#include <QtGlobal>

#include <utility>
#include <vector>

namespace gyrovant {

class TScopedEnv {
public:
    TScopedEnv() = default;
    TScopedEnv(const TScopedEnv&) = delete;
    TScopedEnv& operator=(const TScopedEnv&) = delete;
    ~TScopedEnv() {
        for (auto it = FSaved.rbegin(); it != FSaved.rend(); ++it) {
            if (it->second.isNull())
                qunsetenv(it->first);
            else
                qputenv(it->first, it->second);
        }
    }

    void Set(const char* name, const QByteArray& value) {
        FSaved.emplace_back(name, qgetenv(name));
        qputenv(name, value);
    }

    void Unset(const char* name) {
        FSaved.emplace_back(name, qgetenv(name));
        qunsetenv(name);
    }

private:
    std::vector<std::pair<const char*, QByteArray>> FSaved;
};

} // namespace gyrovant
