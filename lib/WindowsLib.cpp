/*
 * Opens documents and addresses through the desktop, and gives the dialogs a version text, a
 * gradient and window placement. ShellOpen turns its target into an address or an absolute path
 * and tries OpenDocument; if that fails, OpenWithDialog offers the list from DesktopApplications
 * and starts the choice with arguments built by DesktopExecArguments. Both change the current
 * directory of the whole process and leave it at RootDir, so a relative path has to be made
 * absolute before the first SetCurrentDir.
 */
#include "lib/WindowsLib.h"

#include "lib/AnsiStringLib.h"
#include "platform/Form.h"
#include "platform/OpenWith.h"
#include "platform/Services.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string_view>

namespace gyrovant {

namespace {

// "scheme:..." with no '/' before the colon: a web or mail address rather than a path.
bool IsAddress(const std::string& target) {
    if (target.empty() || !IsAlphaChar(target[0])) return false;
    for (std::size_t i = 1; i < target.size(); ++i) {
        const char c = target[i];
        if (c == ':') return true;
        if (!IsAlphaChar(c) && !IsDigitChar(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return false;
}

// "label.label..." up to the first '/', '?' or '#', with an optional ":port": at least two
// labels of letters, digits and inner hyphens, the last of them letters only.
bool BeginsWithHostName(const std::string& target) {
    // For example.org:8080/x the host is example.org:8080; the port passes with four digits and is
    // cut off, leaving the labels example and org.
    const std::size_t end = std::min(target.find_first_of("/?#"), target.size());
    std::string host = target.substr(0, end);
    const std::size_t colon = host.find(':');
    if (colon != std::string::npos) {
        const std::string port = host.substr(colon + 1);
        if (port.empty() || port.size() > 5 ||
            !std::all_of(port.begin(), port.end(), [](char c) { return IsDigitChar(c); }))
            return false;
        host.resize(colon);
    }
    std::vector<std::string> labels;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = host.find('.', start);
        labels.push_back(host.substr(start, dot == std::string::npos ? dot : dot - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    if (labels.size() < 2) return false;
    for (const std::string& label : labels) {
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
            return false;
        for (char c : label) {
            if (!IsAlphaChar(c) && !IsDigitChar(c) && c != '-') return false;
        }
    }
    // Letters only in the last label rule out a version number such as 1.2.3, but a file name like
    // readme.txt passes, which is why ShellOpen also looks for an existing file.
    const std::string& top = labels.back();
    return top.size() >= 2 &&
           std::all_of(top.begin(), top.end(), [](char c) { return IsAlphaChar(c); });
}

// A relative path made absolute against the current directory, so that changing the
// directory to the path's own folder does not change what it names. Addresses pass as they
// are.
std::string AbsoluteTarget(const std::string& target) {
    if (target.empty() || target[0] == '/' || IsAddress(target)) return target;
    std::string dir = CurrentDir();
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir + target;
}

// Everything up to and including the last '/'; empty for an address.
std::string DirPart(const std::string& target) {
    if (IsAddress(target)) return {};
    const std::size_t slash = target.rfind('/');
    return slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
}

// The directory without its trailing '/', except for the root itself.
std::string WithoutTrailingSlash(const std::string& dir) {
    if (dir.size() > 1 && dir.back() == '/') return dir.substr(0, dir.size() - 1);
    return dir;
}

const std::string RootDir = "/";

} // namespace

std::string GetFileVersionText() {
    const TVersion v = ExecutableVersion();
    return IntToText(v.Major) + "." + IntToText(v.Minor) + "." + IntToText(v.Release) + "." +
           IntToText(v.Build);
}

std::uint8_t BlendChannel(int position, int range, std::uint8_t c1, std::uint8_t c2) {
    if (range <= 0) return c1;
    // Adding half the range rounds a rising channel: 0 to 255 at position 5 of 10 is 1280 / 10 =
    // 128. Falling from 255 to 0, -1270 / 10 is -127, which again gives 128. The product is formed
    // in 64 bits so that a large position cannot overflow it.
    const std::int64_t step = ((static_cast<std::int64_t>(c2) - c1) * position + range / 2) / range;
    return static_cast<std::uint8_t>((c1 + step) & 0xFF);
}

void GradientFill(TCanvas& canvas, const TRect& rect, TColor color1, TColor color2) {
    const TColor rgb1 = ColorToRGB(color1);
    const TColor rgb2 = ColorToRGB(color2);
    if (rect.Bottom < rect.Top) return;
    const int range = rect.Bottom - rect.Top;
    int bandTop = rect.Top;
    TColor last = rgb1;
    for (int y = rect.Top; y <= rect.Bottom; ++y) {
        const int position = y - rect.Top;
        const TColor color =
            RGBColor(BlendChannel(position, range, GetRValue(rgb1), GetRValue(rgb2)),
                     BlendChannel(position, range, GetGValue(rgb1), GetGValue(rgb2)),
                     BlendChannel(position, range, GetBValue(rgb1), GetBValue(rgb2)));
        // A band runs from bandTop to the row where the colour changes and is filled with the new
        // colour; the test for the bottom row closes the last band. A channel going from 0 to 2
        // over a range of 4 gives the fills 0 to 1, 1 to 3 and 3 to 4, with the values 1, 2 and 2.
        if (color != last || y == rect.Bottom) {
            canvas.Brush.Color = color;
            canvas.FillRect({rect.Left, bandTop, rect.Right, y});
            last = color;
            bandTop = y;
        }
    }
}

void PlaceFormAtCursor(TForm& window) {
    const TPoint cursor = CursorPos();
    const int desktopWidth = DesktopSize().cx;
    const int screenHeight = PrimaryScreenSize().cy;
    // Worked out with the outer frame's size, caption included, again if the frame changes.
    window.PlaceOuter([=](QSize outer) {
        int left = cursor.x;
        int top = cursor.y;
        // With a desktop 1920 wide, a window of 400 at cursor 1700 moves to 1520. The lambda holds
        // copies of the cursor and the sizes, since it can run again after this function has
        // returned.
        if (left + outer.width() >= desktopWidth) left = desktopWidth - outer.width();
        if (top + outer.height() >= screenHeight - 32) top = screenHeight - outer.height() - 32;
        return QPoint(left, top);
    });
}

bool ShellOpen(TForm* window, const std::string& relativeTarget) {
    // The maker's address may come without its scheme.
    std::error_code error;
    // An existing file wins over a host name. The test depends on the current directory, so it
    // comes before SetCurrentDir; with the error argument a failed lookup gives false instead of
    // an exception, and the target then counts as an address.
    const bool webAddress = BeginsWithHostName(relativeTarget) &&
                            !std::filesystem::exists(std::filesystem::path(relativeTarget), error);
    const std::string target =
        webAddress ? "https://" + relativeTarget : AbsoluteTarget(relativeTarget);
    const std::string dir = DirPart(target);
    if (!dir.empty()) SetCurrentDir(WithoutTrailingSlash(dir));
    const bool opened = OpenDocument(target);
    SetCurrentDir(RootDir);
    // The target is absolute or an address by now, so OpenWithDialog takes it as it is although
    // the directory has moved to the root.
    if (!opened) return OpenWithDialog(window, target);
    return true;
}

bool OpenWithDialog(TForm* window, const std::string& relativePath) {
    const std::string path = AbsoluteTarget(relativePath);
    const std::string dir = DirPart(path);
    if (!dir.empty()) SetCurrentDir(dir);
    const std::string workingDir = WithoutTrailingSlash(dir);
    const std::vector<TDesktopApplication> apps = DesktopApplications();
    const TApplicationChooser& hook = ApplicationChooser();
    std::vector<std::string> names;
    for (const TDesktopApplication& app : apps)
        names.push_back(app.Name);
    const int index =
        hook ? hook(window, path, apps) : ChooseApplicationDialog(window, path, names);
    bool started = false;
    if (index >= 0 && index < static_cast<int>(apps.size())) {
        std::vector<std::string> arguments = DesktopExecArguments(apps[index].Exec, path);
        if (!arguments.empty()) {
            const std::string program = arguments.front();
            arguments.erase(arguments.begin());
            started = StartProgram(program, arguments, workingDir);
        }
    }
    SetCurrentDir(RootDir);
    return started;
}

std::vector<std::string> DesktopExecArguments(const std::string& exec,
                                              const std::string& document) {
    // Split into words, undoing the quoting: inside double quotes a backslash escapes '"',
    // '`', '$' and '\\'; outside them it escapes any character.
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
            continue;
        }
        // Set before the quote is read, so that "" counts as an empty word. Quoted and unquoted
        // text that touch form one word: a"b c"d gives ab cd.
        inWord = true;
        if (c == '"') {
            for (++i; i < exec.size() && exec[i] != '"'; ++i) {
                const bool escape =
                    exec[i] == '\\' && i + 1 < exec.size() &&
                    std::string_view("\"`$\\").find(exec[i + 1]) != std::string_view::npos;
                // A backslash before any other character stays in the word; an unclosed quote runs
                // to the end of the text.
                if (escape) ++i;
                word += exec[i];
            }
        } else if (c == '\\' && i + 1 < exec.size()) {
            word += exec[++i];
        } else {
            word += c;
        }
    }
    if (inWord) words.push_back(std::move(word));

    // The program itself is never a field code: the document would run as the program.
    if (words.empty() || words[0].empty()) return {};
    std::vector<std::string> arguments;
    bool documentGiven = false;
    // Codes are expanded after the split, so a document with spaces in its path stays one
    // argument: view %f with /tmp/a b.txt gives view and /tmp/a b.txt.
    for (std::size_t w = 0; w < words.size(); ++w) {
        const std::string& text = words[w];
        std::string expanded;
        bool dropped = false;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '%') {
                expanded += text[i];
                continue;
            }
            // A single % at the end of a word gives the null code, which is then treated like an
            // unknown field code.
            const char code = i + 1 < text.size() ? text[++i] : '\0';
            if (code == '%') {
                expanded += '%';
            } else if (w == 0) {
                return {};
            } else if (code == 'f' || code == 'F' || code == 'u' || code == 'U') {
                expanded += document;
                documentGiven = true;
            } else {
                dropped = true;
            }
        }
        // A word that was only dropped field codes is no argument at all.
        if (dropped && expanded.empty()) continue;
        arguments.push_back(std::move(expanded));
    }
    if (!documentGiven) arguments.push_back(document);
    return arguments;
}

std::vector<TDesktopApplication> DesktopApplications() {
    std::vector<TDesktopApplication> apps;
    for (const TDesktopEntry& entry : ReadDesktopEntries()) {
        if (!entry.IsApplication || entry.Hidden || entry.Name.empty()) continue;
        // Only tests that the line names a program; the empty document is still appended as an
        // argument, so it cannot make the result empty.
        if (DesktopExecArguments(entry.Exec, {}).empty()) continue;
        apps.push_back({entry.Name, entry.Exec});
    }
    // Stable, so names that differ only in case keep the order in which ReadDesktopEntries gave
    // them.
    std::stable_sort(apps.begin(), apps.end(),
                     [](const TDesktopApplication& a, const TDesktopApplication& b) {
                         return CompareTextNoCase(a.Name, b.Name) < 0;
                     });
    return apps;
}

TApplicationChooser& ApplicationChooser() {
    // Created empty on the first call and shared by the whole program; an assignment through the
    // reference holds for later OpenWithDialog calls until it is replaced.
    static TApplicationChooser chooser;
    return chooser;
}

} // namespace gyrovant
