#pragma once
// Services for tests: each hook a test sets replaces one desktop service, the others stay the
// real ones. They are put in force once, by the first use of Hooks().

#include "platform/Services.h"

#include <functional>
#include <string>
#include <vector>

namespace gyrovant {

struct TServiceHooks {
    std::function<void(const std::string& fileName)> PlaySound;
    std::function<bool(const std::string& target)> OpenDocument;
    std::function<bool(const std::string& program, const std::vector<std::string>& args,
                       const std::string& workingDir)>
        StartProgram;
    std::function<bool(const std::string& dir)> SetCurrentDir;
    std::function<TSize()> DesktopSize;
    std::function<TSize()> PrimaryScreenSize;
    std::function<int()> MonitorCount;
    std::function<std::vector<TRect>()> MonitorWorkAreas;
    std::function<TPoint()> CursorPos;
    std::function<void()> Beep;
};

class TTestServices final : public TServices {
public:
    TServiceHooks Hooks;

    void PlaySound(const std::string& fileName) override {
        if (Hooks.PlaySound) return Hooks.PlaySound(fileName);
        Real().PlaySound(fileName);
    }
    // A test that hears the sounds itself wants no sound server.
    void PrepareSound(const std::string& fileName) override {
        if (!Hooks.PlaySound) Real().PrepareSound(fileName);
    }
    bool OpenDocument(const std::string& target) override {
        return Hooks.OpenDocument ? Hooks.OpenDocument(target) : Real().OpenDocument(target);
    }
    bool StartProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& workingDir) override {
        return Hooks.StartProgram ? Hooks.StartProgram(program, args, workingDir)
                                  : Real().StartProgram(program, args, workingDir);
    }
    bool SetCurrentDir(const std::string& dir) override {
        return Hooks.SetCurrentDir ? Hooks.SetCurrentDir(dir) : Real().SetCurrentDir(dir);
    }
    TSize DesktopSize() override {
        return Hooks.DesktopSize ? Hooks.DesktopSize() : Real().DesktopSize();
    }
    TSize PrimaryScreenSize() override {
        return Hooks.PrimaryScreenSize ? Hooks.PrimaryScreenSize() : Real().PrimaryScreenSize();
    }
    int MonitorCount() override {
        return Hooks.MonitorCount ? Hooks.MonitorCount() : Real().MonitorCount();
    }
    std::vector<TRect> MonitorWorkAreas() override {
        return Hooks.MonitorWorkAreas ? Hooks.MonitorWorkAreas() : Real().MonitorWorkAreas();
    }
    TPoint CursorPos() override { return Hooks.CursorPos ? Hooks.CursorPos() : Real().CursorPos(); }
    void Beep() override {
        if (Hooks.Beep) return Hooks.Beep();
        Real().Beep();
    }

private:
    static TServices& Real() { return QtServices(); }
};

// The hooks of the test services in force.
inline TServiceHooks& Hooks() {
    static TTestServices services;
    static const bool inForce = (SetServices(&services), true);
    (void)inForce;
    return services.Hooks;
}

// Puts every service back to the real one at the end of a scope, whatever a test replaced.
class TScopedHooks {
public:
    TScopedHooks() = default;
    TScopedHooks(const TScopedHooks&) = delete;
    TScopedHooks& operator=(const TScopedHooks&) = delete;
    ~TScopedHooks() { Hooks() = TServiceHooks{}; }
};

} // namespace gyrovant
