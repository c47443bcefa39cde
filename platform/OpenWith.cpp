/*
 * Collects the desktop entries of installed programs and lets the user pick from a modal list of
 * names. The folders are walked in order of precedence, each file is parsed line by line into an
 * entry, and the file's id decides whether an earlier one already stands for it. Nothing is
 * filtered by kind or visibility here; the flags in each entry leave that to the caller. The
 * dialog knows only names and returns an index into the list it was handed.
 */
#include "platform/OpenWith.h"

#include "platform/Form.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>

#include <cstdlib>
#include <set>

namespace gyrovant {

namespace {

// Desktop entry values escape spaces, tabs, new lines and backslashes.
std::string UnescapeValue(const std::string& value) {
    std::string result;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash that ends the value has nothing to escape and is kept as it is; this test
        // also keeps the ++i below inside the string.
        if (value[i] != '\\' || i + 1 == value.size()) {
            result += value[i];
            continue;
        }
        const char next = value[++i];
        switch (next) {
        case 's':
            result += ' ';
            break;
        case 'n':
            result += '\n';
            break;
        case 't':
            result += '\t';
            break;
        case 'r':
            result += '\r';
            break;
        case '\\':
            result += '\\';
            break;
        default:
            // The command line's own escapes ("\"", "\$" ...) pass on for its parser.
            result += '\\';
            result += next;
            break;
        }
    }
    return result;
}

// Only the exact lower-case word counts: "True" or "1" reads as false.
bool IsTrue(const std::string& value) {
    return value == "true";
}

// A file that can't be opened gives the default entry, whose IsApplication is false. Keys are
// compared whole, so a translated "Name[de]" does not replace "Name".
TDesktopEntry ReadDesktopEntry(const QString& fileName) {
    TDesktopEntry entry;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return entry;
    bool inMainGroup = false;
    while (!file.atEnd()) {
        std::string line = file.readLine(64 * 1024).toStdString();
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            // Any other group header switches reading off again, so a Name or Exec in a later
            // group can't overwrite the main one.
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inMainGroup) continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        std::string key = line.substr(0, equals);
        // Spaces around the equals sign are not part of key or value: "Exec = edit %f" gives
        // "Exec" and "edit %f".
        while (!key.empty() && key.back() == ' ')
            key.pop_back();
        std::size_t start = equals + 1;
        while (start < line.size() && line[start] == ' ')
            ++start;
        const std::string value = UnescapeValue(line.substr(start));
        if (key == "Type") {
            entry.IsApplication = value == "Application";
        } else if (key == "Name") {
            entry.Name = value;
        } else if (key == "Exec") {
            entry.Exec = value;
        } else if (key == "Hidden" || key == "NoDisplay") {
            // Either key can hide the entry, and a later "false" from the other does not show it
            // again.
            entry.Hidden = entry.Hidden || IsTrue(value);
        }
    }
    return entry;
}

// The user's own folder comes first, which is what lets its entries win over the system's in
// ReadDesktopEntries. A variable set to an empty string counts as unset.
std::vector<QString> ApplicationDirs() {
    std::vector<QString> dirs;
    const char* home = std::getenv("XDG_DATA_HOME");
    if (home != nullptr && *home != '\0') {
        dirs.push_back(QString::fromLocal8Bit(home));
    } else {
        dirs.push_back(QDir::homePath() + "/.local/share");
    }
    const char* data = std::getenv("XDG_DATA_DIRS");
    const QString list = data != nullptr && *data != '\0' ? QString::fromLocal8Bit(data)
                                                          : QString("/usr/local/share:/usr/share");
    for (const QString& dir : list.split(':', Qt::SkipEmptyParts))
        dirs.push_back(dir);
    for (QString& dir : dirs)
        dir += "/applications";
    return dirs;
}

} // namespace

std::vector<TDesktopEntry> ReadDesktopEntries() {
    std::vector<TDesktopEntry> entries;
    std::set<QString> seen;
    for (const QString& dir : ApplicationDirs()) {
        QDirIterator it(dir, {"*.desktop"}, QDir::Files | QDir::Readable,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString fileName = it.next();
            // Entries in subfolders are known as "folder-name.desktop".
            const QString id = QDir(dir).relativeFilePath(fileName).replace('/', '-');
            // The id is taken before the file is read, so even a hidden or unreadable entry in the
            // user's folder masks the system entry of the same id.
            if (!seen.insert(id).second) continue;
            entries.push_back(ReadDesktopEntry(fileName));
        }
    }
    return entries;
}

int ChooseApplicationDialog(TForm* owner, const std::string& path,
                            const std::vector<std::string>& names) {
    if (names.empty()) return -1;
    // Held by a guard: the owner may go away while the dialog runs, taking it along.
    QPointer<QDialog> dialog = new QDialog(owner);
    dialog->setObjectName("OpenWithDialog");
    dialog->setWindowTitle("Open With");
    auto* layout = new QVBoxLayout(dialog);
    auto* label = new QLabel(
        "Choose the program to open \"" + QString::fromLocal8Bit(path.c_str()) + "\":", dialog);
    label->setWordWrap(true);
    layout->addWidget(label);
    auto* list = new QListWidget(dialog);
    for (const std::string& name : names) {
        // Names are decoded as UTF-8, the path above in the local 8-bit encoding. Rows are added
        // in the order of names, so a row number is also the index to return.
        list->addItem(QString::fromUtf8(name.c_str()));
    }
    // With a row selected from the start, pressing Ok at once picks index 0.
    list->setCurrentRow(0);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemActivated, dialog, &QDialog::accept);
    dialog->resize(360, 420);
    const int result = dialog->exec();
    // The guard turns null if the dialog was destroyed while exec ran; the list went with it, so
    // neither may be touched.
    if (dialog == nullptr) return -1;
    // The row must be read before the delete, which destroys the list as the dialog's child.
    const int row = result == QDialog::Accepted ? list->currentRow() : -1;
    delete dialog;
    return row;
}

} // namespace gyrovant
