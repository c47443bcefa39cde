#pragma once
// ASCII-only text helpers on 8-bit strings with 1-based positions.
// Readers take a cursor by reference and leave it on the first character not consumed.

#include <cstdint>
#include <string>

namespace gyrovant {

// Key characters as the forms' key handlers receive them.
constexpr char KeyEnter = 13;
constexpr char KeyEscape = 27;
constexpr char KeySpace = 32;

bool IsAlphaChar(char c);
bool IsDigitChar(char c);
char UpCaseChar(char c);
char LowerCaseChar(char c);
int DigitValue(char c);
char DigitChar(int digit);

int PosTextFrom(int start, const std::string& pattern, const std::string& text);
int PosCharFrom(int start, char c, const std::string& text);
int PosMaskFrom(int start, const std::string& mask, const std::string& text);
int CompareTextFrom(const std::string& a, const std::string& b, int posA, int posB);
int CompareTextNoCase(const std::string& a, const std::string& b);
bool SameTextNoCase(const std::string& a, const std::string& b);

void SkipSeparators(const std::string& text, int& cursor);
std::int32_t ParseUnsigned(const std::string& text, int& cursor);
std::int32_t ParseInteger(const std::string& text, int& cursor);
double ParseFloat(const std::string& text, int& cursor);
std::uint32_t ParseHex(const std::string& text, int& cursor);

std::int32_t TextToInt(const std::string& text);
std::string TabField(const std::string& line, int index);
std::string StripTrailingBackslash(const std::string& text);

std::string UIntToBase(std::uint32_t value, int base);
std::string UIntToText(std::uint32_t value);
std::string IntToText(std::int32_t value);
std::string IntToTextPadded(std::int32_t value, int width);
std::string FixedToText(std::int32_t value, int decimals);
std::string UIntToHex(std::uint32_t value);
std::string UIntToHexPadded(std::uint32_t value, int width);

} // namespace gyrovant
