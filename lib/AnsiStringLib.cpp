/*
 * Searches, compares, parses and formats byte strings by 1-based positions, with case folding
 * limited to ASCII letters. The parsers take a cursor by reference, start at it and leave it past
 * what they consumed, so repeated calls walk along a list of values. Bad input raises no error: a
 * number without digits reads as 0 and a failed search returns 0. Formatting builds on one
 * unsigned base converter, with signs, padding and decimal points added around it.
 */
#include "lib/AnsiStringLib.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace gyrovant {

namespace {

// Positions are 1-based ints; lengths are taken as 64-bit so that position arithmetic near
// the int range cannot overflow.
std::int64_t Length(const std::string& text) {
    return static_cast<std::int64_t>(text.size());
}

// The position just past the end is outside, which is how a cursor that has consumed everything
// stops the loops; in empty text no position is inside.
bool Inside(const std::string& text, std::int64_t pos) {
    return pos >= 1 && pos <= Length(text);
}

// The position must already be known to lie within the text, since nothing is checked here.
char At(const std::string& text, std::int64_t pos) {
    return text[static_cast<std::size_t>(pos - 1)];
}

// Where plain char is signed, bytes above 127 are negative; going through unsigned char makes them
// order after ASCII.
unsigned char Code(char c) {
    return static_cast<unsigned char>(c);
}

bool IsSeparator(char c) {
    return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == ',';
}

// Readers treat a cursor below 1 as 1 so that a caller's slip never reads before the text.
void NormaliseCursor(int& cursor) {
    if (cursor < 1) cursor = 1;
}

// Overflow wraps modulo 2^32, so "4294967296" reads as 0. With no digit at the cursor the result
// is 0 and the cursor stays put.
std::uint32_t ReadDigits(const std::string& text, int& cursor) {
    std::uint32_t value = 0;
    while (Inside(text, cursor) && IsDigitChar(At(text, cursor))) {
        value = value * 10u + static_cast<std::uint32_t>(DigitValue(At(text, cursor)));
        ++cursor;
    }
    return value;
}

// Text already at or over the width is returned whole, never cut.
std::string PadLeft(std::string text, int width) {
    if (width > 0 && text.size() < static_cast<std::size_t>(width)) {
        text.insert(0, static_cast<std::size_t>(width) - text.size(), '0');
    }
    return text;
}

} // namespace

bool IsAlphaChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsDigitChar(char c) {
    return c >= '0' && c <= '9';
}

char UpCaseChar(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

char LowerCaseChar(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

int DigitValue(char c) {
    return IsDigitChar(c) ? c - '0' : 0;
}

char DigitChar(int digit) {
    if (digit >= 0 && digit <= 9) return static_cast<char>('0' + digit);
    if (digit >= 10 && digit <= 35) return static_cast<char>('A' + digit - 10);
    return '?';
}

// An empty pattern matches at once and returns start unchanged, even below 1. Otherwise the first
// match at or after start is returned, ignoring ASCII case.
int PosTextFrom(int start, const std::string& pattern, const std::string& text) {
    const std::int64_t m = Length(pattern);
    if (m == 0) return start;
    const std::int64_t n = Length(text);
    for (std::int64_t p = std::max(start, 1);; ++p) {
        // Ends the search once the pattern no longer fits in the remaining text, which also keeps
        // every read below in range.
        if (p + m - 1 > n) return 0;
        std::int64_t i = 1;
        while (i <= m && UpCaseChar(At(pattern, i)) == UpCaseChar(At(text, p + i - 1))) {
            ++i;
        }
        if (i > m) return static_cast<int>(p);
    }
}

// Unlike PosTextFrom, this match is case-sensitive.
int PosCharFrom(int start, char c, const std::string& text) {
    for (std::int64_t p = std::max(start, 1); p <= Length(text); ++p) {
        if (At(text, p) == c) return static_cast<int>(p);
    }
    return 0;
}

// In the mask, '#' stands for a digit and '?' for any byte of 32 or more; the rest matches without
// regard to ASCII case. For example, "#?" in "ab1c" is found at 3.
int PosMaskFrom(int start, const std::string& mask, const std::string& text) {
    const auto matches = [](char maskChar, char c) {
        if (maskChar == '#') return IsDigitChar(c);
        if (maskChar == '?') return Code(c) >= 32;
        return UpCaseChar(maskChar) == UpCaseChar(c);
    };
    const std::int64_t m = Length(mask);
    if (m == 0) return start;
    const std::int64_t n = Length(text);
    std::int64_t p = std::max(start, 1);
    std::int64_t i = 1;
    while (i <= m) {
        if (p + i - 1 > n) return 0;
        if (matches(At(mask, i), At(text, p + i - 1))) {
            ++i;
        } else {
            // A mismatch moves the candidate start on by one and begins the mask again, so
            // overlapping partial matches are not missed.
            ++p;
            i = 1;
        }
    }
    return static_cast<int>(p);
}

int CompareTextFrom(const std::string& a, const std::string& b, int posA, int posB) {
    std::int64_t i = posA;
    std::int64_t j = posB;
    while (Inside(a, i) && Inside(b, j)) {
        const int ca = Code(UpCaseChar(At(a, i)));
        const int cb = Code(UpCaseChar(At(b, j)));
        if (ca != cb) return ca - cb;
        ++i;
        ++j;
    }
    // One side has run out, so the longer remainder is the greater: "abc" against "ab" stops with
    // both positions at 3 and gives (3-3) - (2-3) = 1. Equal remainders give 0.
    const std::int64_t diff = (Length(a) - i) - (Length(b) - j);
    return static_cast<int>(std::clamp<std::int64_t>(diff, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

int CompareTextNoCase(const std::string& a, const std::string& b) {
    return CompareTextFrom(a, b, 1, 1);
}

bool SameTextNoCase(const std::string& a, const std::string& b) {
    return CompareTextNoCase(a, b) == 0;
}

void SkipSeparators(const std::string& text, int& cursor) {
    NormaliseCursor(cursor);
    while (Inside(text, cursor) && IsSeparator(At(text, cursor))) {
        ++cursor;
    }
}

// Separators after the number are consumed too, so the cursor lands on the next item: reading "10,
// -20" from 1 returns 10 and leaves the cursor at 5, on the minus sign.
std::int32_t ParseUnsigned(const std::string& text, int& cursor) {
    SkipSeparators(text, cursor);
    const std::uint32_t value = ReadDigits(text, cursor);
    SkipSeparators(text, cursor);
    return static_cast<std::int32_t>(value);
}

std::int32_t ParseInteger(const std::string& text, int& cursor) {
    SkipSeparators(text, cursor);
    // At the end of the text the result is 0, the same as for a written zero; a caller that must
    // tell them apart has to look at the cursor.
    if (!Inside(text, cursor)) return 0;
    const char c = At(text, cursor);
    if (c == '-') {
        ++cursor;
        // Negate in unsigned arithmetic: wraps like the digits do, without overflow.
        const auto magnitude = static_cast<std::uint32_t>(ParseUnsigned(text, cursor));
        return static_cast<std::int32_t>(0u - magnitude);
    }
    if (c == '+') ++cursor;
    return ParseUnsigned(text, cursor);
}

// Digits are gathered as one whole number while exponent counts the decimal places, and the
// scaling comes last: "1.25e2" gives 125 with -2 + 2 = 0, hence 125.
double ParseFloat(const std::string& text, int& cursor) {
    SkipSeparators(text, cursor);
    bool negative = false;
    if (Inside(text, cursor) && At(text, cursor) == '-') {
        negative = true;
        ++cursor;
    } else if (Inside(text, cursor) && At(text, cursor) == '+') {
        ++cursor;
    }
    double total = 0.0;
    // 64-bit so that a long run of decimals plus a huge written exponent cannot overflow.
    std::int64_t exponent = 0;
    bool point = false;
    while (Inside(text, cursor)) {
        const char c = At(text, cursor);
        ++cursor;
        if (IsDigitChar(c)) {
            total = total * 10.0 + static_cast<double>(DigitValue(c));
            if (point) --exponent;
        } else if (c == '.') {
            point = true;
        } else if (c == 'E' || c == 'e') {
            exponent += ParseInteger(text, cursor);
            break;
        } else {
            // The character is not part of the number, so the cursor steps back onto it for the
            // next reader.
            --cursor;
            break;
        }
    }
    // Once the total reaches 0 or infinity further steps cannot change it; stopping there
    // keeps an exponent like 1e2000000000 from costing billions of steps.
    const auto saturated = [&total] { return total == 0.0 || std::isinf(total); };
    while (exponent < 0 && !saturated()) {
        total = total / 10.0;
        ++exponent;
    }
    while (exponent > 0 && !saturated()) {
        total = total * 10.0;
        --exponent;
    }
    return negative ? -total : total;
}

// Accepts neither a sign nor a prefix: "0x1F" stops at the x with 0. Past eight digits the top
// ones are shifted out, so "123456789" keeps 23456789.
std::uint32_t ParseHex(const std::string& text, int& cursor) {
    SkipSeparators(text, cursor);
    std::uint32_t value = 0;
    while (Inside(text, cursor)) {
        const char c = UpCaseChar(At(text, cursor));
        std::uint32_t digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<std::uint32_t>(c - '0');
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        } else {
            break;
        }
        value = value * 16u + digit;
        ++cursor;
    }
    SkipSeparators(text, cursor);
    return value;
}

// Whatever follows the number is ignored: "12abc" gives 12.
std::int32_t TextToInt(const std::string& text) {
    int cursor = 1;
    return ParseInteger(text, cursor);
}

// Fields count from 0. In "a<tab>b", index 1 gives "b"; an index past the last field gives an
// empty string, just as an empty field does.
std::string TabField(const std::string& line, int index) {
    // No field has a negative index; counting one down would run past the int range.
    if (index < 0) return std::string();
    const std::int64_t n = Length(line);
    std::int64_t f = 1;
    std::int64_t i = 1;
    for (;;) {
        if (i > n || At(line, i) == '\t') {
            if (index == 0) {
                return line.substr(static_cast<std::size_t>(f - 1),
                                   static_cast<std::size_t>(i - f));
            }
            if (i > n) return std::string();
            --index;
            ++i;
            f = i;
        } else {
            ++i;
        }
    }
}

// Removes a single backslash at most, so a doubled one leaves one behind.
std::string StripTrailingBackslash(const std::string& text) {
    if (!text.empty() && text.back() == '\\') return text.substr(0, text.size() - 1);
    return text;
}

std::string UIntToBase(std::uint32_t value, int base) {
    // A base outside 2..36 is a caller's slip; clamping keeps it from dividing by 0 or 1.
    const auto b = static_cast<std::uint32_t>(std::clamp(base, 2, 36));
    std::string result;
    // Digits come out lowest first and are put in front. Testing after the first pass makes 0 come
    // out as "0" and not as an empty string.
    do {
        result.insert(result.begin(), DigitChar(static_cast<int>(value % b)));
        value /= b;
    } while (value != 0);
    return result;
}

std::string UIntToText(std::uint32_t value) {
    return UIntToBase(value, 10);
}

std::string IntToText(std::int32_t value) {
    // Negating as unsigned also covers the lowest value, -2147483648, whose magnitude does not fit
    // in a signed 32-bit integer.
    if (value < 0) return "-" + UIntToText(0u - static_cast<std::uint32_t>(value));
    return UIntToText(static_cast<std::uint32_t>(value));
}

std::string IntToTextPadded(std::int32_t value, int width) {
    if (value < 0) {
        // Zeros go after the sign, never in front of it.
        return "-" + PadLeft(UIntToText(0u - static_cast<std::uint32_t>(value)), width - 1);
    }
    return PadLeft(IntToText(value), width);
}

// Writes value divided by 10^decimals without floating point: 1234 with 2 decimals gives "12.34".
std::string FixedToText(std::int32_t value, int decimals) {
    std::uint64_t p = 1;
    // 10^19 is the largest power of ten that fits in 64 bits. Stopping there does not alter the
    // text, because any 32-bit magnitude is already smaller than 10^10.
    for (int k = 0; k < decimals && k < 19; ++k) {
        p *= 10;
    }
    std::string result;
    // The magnitude is taken unsigned so that the most negative value is written correctly.
    std::uint64_t magnitude = static_cast<std::uint32_t>(value);
    if (value < 0) {
        result = "-";
        magnitude = 0u - static_cast<std::uint32_t>(value);
    }
    result += UIntToText(static_cast<std::uint32_t>(magnitude / p));
    if (decimals > 0) {
        // The remainder needs its leading zeros back: -5 with 2 decimals leaves 5, padded to "05",
        // giving "-0.05".
        result += "." + PadLeft(UIntToText(static_cast<std::uint32_t>(magnitude % p)), decimals);
    }
    return result;
}

std::string UIntToHex(std::uint32_t value) {
    static const char table[] = "0123456789ABCDEF";
    std::string result;
    do {
        // The low four bits select one digit, and the shift below brings down the next.
        result.insert(result.begin(), table[value & 0xFu]);
        value >>= 4;
    } while (value != 0);
    return result;
}

std::string UIntToHexPadded(std::uint32_t value, int width) {
    return PadLeft(UIntToHex(value), width);
}

} // namespace gyrovant
