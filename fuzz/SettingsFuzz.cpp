// The settings store on an arbitrary file: it loads every line as the file splits into lines,
// every key reads its first line's value (at most 9999 characters), and what is saved
// reloads to the same values, together with one string and one integer written on top.

#include "fuzz/FuzzInput.h"
#include "lib/AnsiStringLib.h"
#include "settings/INIUnit.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

using namespace gyrovant;

namespace {

constexpr std::size_t MaxValueLength = 9999;

std::string Folder;
std::string FileName;

// The lines a settings file holds: CR LF, LF or CR end a line, a last line without an end
// counts, any other byte (NUL included) is part of its line, and a UTF-8 byte order mark at the
// start is none of it.
const std::string ByteOrderMark = "\xEF\xBB\xBF";

std::vector<std::string> SplitLines(const std::string& bytes) {
    const std::string text = bytes.starts_with(ByteOrderMark) ? bytes.substr(3) : bytes;
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            line += c;
            continue;
        }
        lines.push_back(line);
        line.clear();
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    FUZZ_CHECK(out.good());
}

// Key to value of its first line; a line without TAB is a key without a value.
std::map<std::string, std::string> FirstValues(const std::vector<std::string>& lines) {
    std::map<std::string, std::string> values;
    for (const std::string& line : lines) {
        const std::size_t tab = line.find('\t');
        const std::string key = line.substr(0, tab);
        const std::string value = tab == std::string::npos ? "" : line.substr(tab + 1);
        values.emplace(key, value.substr(0, MaxValueLength));
    }
    return values;
}

// Keys and values must not hold CR or LF (keys no TAB either): the store does not escape.
std::string Clean(std::string text, bool key) {
    std::erase_if(
        text, [key](char c) { return c == '\r' || c == '\n' || c == '\0' || (key && c == '\t'); });
    return text;
}

void CheckValues(const std::map<std::string, std::string>& expected) {
    for (const auto& [key, value] : expected) {
        const std::string read = ReadString(key);
        FUZZ_CHECK(read.size() <= MaxValueLength);
        FUZZ_CHECK(read == value);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string pattern = "/tmp/gyrovant-fuzz-XXXXXX";
    if (const char* tmp = std::getenv("TMPDIR"))
        pattern = std::string(tmp) + "/gyrovant-fuzz-XXXXXX";
    FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr);
    Folder = pattern + "/";
    FileName = Folder + "fuzz.ini";
    InitSettings(Folder);
    std::atexit([] {
        FinalizeSettings();
        std::remove(FileName.c_str());
        rmdir(Folder.c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput in(data, size);
    const std::string writtenKey = Clean(in.Text(), true);
    const std::string writtenValue = Clean(in.Text(), false);
    const std::string intKey = Clean(in.Text(), true);
    const std::int32_t intValue = in.Int32();
    const std::string file = in.Rest();

    WriteFile(FileName, file);
    FUZZ_CHECK(OpenSettings(FileName));
    FUZZ_CHECK(SettingsFileName() == FileName);

    // Saving right after loading writes back exactly the file's lines. A file holding what an
    // interrupted save in place leaves reads as its old or its new text, which is then
    // written back as it was read.
    const bool pendingSave = file.find("\x01gyrovant-pending ") != std::string::npos;
    const std::string settled = SettingsText();
    SaveSettings();
    std::vector<std::string> lines;
    if (pendingSave) {
        lines = SplitLines(settled);
        FUZZ_CHECK(ReadFile(FileName) == settled);
    } else {
        lines = SplitLines(file);
        std::string expectedText = file.starts_with(ByteOrderMark) ? ByteOrderMark : "";
        for (const std::string& line : lines)
            expectedText += line + "\r\n";
        FUZZ_CHECK(ReadFile(FileName) == expectedText);
    }

    std::map<std::string, std::string> expected = FirstValues(lines);
    CheckValues(expected);

    // Written values survive a save and a reload; reading absent keys adds key-only lines.
    WriteString(writtenKey, writtenValue);
    expected[writtenKey] = writtenValue.substr(0, MaxValueLength);
    WriteInteger(intKey, intValue);
    expected[intKey] = IntToText(intValue);
    FUZZ_CHECK(ReadInteger(intKey, 0) == intValue);
    CheckValues(expected);
    SaveSettings();

    FUZZ_CHECK(OpenSettings(FileName));
    CheckValues(expected);
    FUZZ_CHECK(ReadInteger(intKey, 0) == intValue);
    return 0;
}
