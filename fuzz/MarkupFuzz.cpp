// The markup renderer on the recording surface with arbitrary text, escape character, tab
// width, position and entry font: it draws exactly the text outside the sequences, leaves the
// font's size, colour and name and the brush and pen as it found them, and draws the same
// again when called a second time.

#include "fuzz/FuzzInput.h"
#include "lib/NiceLabel.h"
#include "platform/RecordingCanvas.h"

#include <cstdint>
#include <string>
#include <vector>

using namespace gyrovant;

namespace {

// Keeps the drawn segments apart from the call log, whose quoting they could upset.
class TSegmentCanvas : public TRecordingCanvas {
public:
    std::string Drawn;

    void TextOut(int x, int y, const std::string& text) override {
        TRecordingCanvas::TextOut(x, y, text);
        Drawn += text;
    }
};

// The text with every escape sequence (and a lone escape at the end) taken out.
std::string PlainText(const std::string& text, char escape) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == escape) {
            ++i;
        } else {
            plain += text[i];
        }
    }
    return plain;
}

struct TResult {
    std::vector<std::string> Calls;
    std::string Drawn;
    std::uint16_t Width = 0;
    std::uint16_t Height = 0;
    friend bool operator==(const TResult&, const TResult&) = default;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput in(data, size);
    const auto x = static_cast<std::uint16_t>(in.Int32());
    const auto y = static_cast<std::uint16_t>(in.Int32());
    const auto border = static_cast<std::uint16_t>(in.Int32());
    const char escape = in.Bool() ? static_cast<char>(in.Byte()) : '\\';
    const auto tabWidth = static_cast<std::uint16_t>(in.Bool() ? in.Int32() : 8);
    // Point sizes a font can have; the size sequences double them at most.
    const int fontSize = in.Int32() % 1000;
    const TColor fontColor = static_cast<TColor>(in.Int32());
    const TColor brushColor = static_cast<TColor>(in.Int32());
    const TColor penColor = static_cast<TColor>(in.Int32());
    const bool bold = in.Bool();
    const std::string text = in.Rest();

    const char savedEscape = EscapeChar;
    const std::uint16_t savedTabWidth = TabWidth;
    EscapeChar = escape;
    TabWidth = tabWidth;

    TSegmentCanvas canvas;
    canvas.Font.Size = fontSize;
    canvas.Font.Color = fontColor;
    canvas.Font.Bold = bold;
    canvas.Brush.Color = brushColor;
    canvas.Pen.Color = penColor;
    const TFont entryFont = canvas.Font;
    const TPen entryPen = canvas.Pen;

    TResult results[2];
    for (TResult& result : results) {
        canvas.Clear();
        canvas.Drawn.clear();
        canvas.Font.Bold = bold;
        DrawMarkupText(canvas, x, y, border, text, result.Width, result.Height);
        result.Calls = canvas.Calls;
        result.Drawn = canvas.Drawn;

        FUZZ_CHECK(canvas.Font.Size == entryFont.Size);
        FUZZ_CHECK(canvas.Font.Color == entryFont.Color);
        FUZZ_CHECK(canvas.Font.Name == entryFont.Name);
        FUZZ_CHECK(canvas.Brush == TBrush{brushColor});
        FUZZ_CHECK(canvas.Pen == entryPen);
        FUZZ_CHECK(result.Drawn == PlainText(text, escape));
        // The style starts plain whatever the font was; text without sequences leaves it so.
        if (text.find(escape) == std::string::npos) {
            FUZZ_CHECK(!canvas.Font.Bold && !canvas.Font.Italic && !canvas.Font.Underline);
        }
    }
    // Nothing is carried from one call to the next.
    FUZZ_CHECK(results[0] == results[1]);

    EscapeChar = savedEscape;
    TabWidth = savedTabWidth;
    return 0;
}
