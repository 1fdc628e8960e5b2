/*
 * Expands composite format strings by walking them from brace to brace. Plain text is copied,
 * doubled braces become one, and each item is parsed by an ItemReader, formatted by its FormatArg
 * and then padded. The scan resumes where the reader stopped, so output grows strictly from left
 * to right and a failure leaves the finished part in place.
 */
#include "src/utilities/FormatText.h"

#include "engine/core/Errors.h"
#include "src/utilities/StringHelper.h"

namespace Framework {
namespace {

constexpr const char* kBadFormat = "Input string was not in a correct format.";
constexpr const char* kBadIndex =
    "Index (zero based) must be greater than or equal to zero and less than the size of the "
    "argument list.";
constexpr int kLimit = 1000000;  // indices and widths stay below this

// One "{index,width:format}" item being read.
struct Item {
    std::size_t index = 0;
    int width = 0;
    bool leftAlign = false;
    // A view into the format string being expanded, so an item must not outlive that text.
    std::string_view format;
};

// Reads the item whose "{" is just before `pos`; leaves `pos` after its "}".
class ItemReader {
  public:
    ItemReader(std::string_view text, std::size_t pos) : text_(text), pos_(pos) {}

    // Reads the parts in their fixed order. "{1,-6:D2}" gives index 1, leftAlign, width 6 and
    // format "D2". The index must follow the brace directly, so "{ 0}" fails in Number.
    Item Read() {
        Item item;
        item.index = static_cast<std::size_t>(Number());
        SkipSpaces();
        if (Peek() == ',') {
            ++pos_;
            SkipSpaces();
            if (Peek() == '-') {
                item.leftAlign = true;
                ++pos_;
            }
            item.width = Number();
            SkipSpaces();
        }
        if (Peek() == ':') item.format = FormatString();
        if (Peek() != '}') throw Engine::FormatError(kBadFormat);
        ++pos_;
        return item;
    }
    [[nodiscard]] std::size_t pos() const noexcept { return pos_; }

  private:
    // Returns a NUL at the end of the text, which matches none of the expected characters; an item
    // cut short thus ends in a FormatError instead of a read past the end.
    [[nodiscard]] char Peek() const noexcept { return pos_ < text_.size() ? text_[pos_] : '\0'; }
    void SkipSpaces() noexcept {
        while (Peek() == ' ')
            ++pos_;
    }
    // One or more digits, below kLimit.
    int Number() {
        if (Peek() < '0' || Peek() > '9') throw Engine::FormatError(kBadFormat);
        int value = 0;
        while (Peek() >= '0' && Peek() <= '9') {
            value = value * 10 + (text_[pos_++] - '0');
            // Checking after each digit keeps the value below ten million at its highest, so a
            // long run of digits cannot overflow the int.
            if (value >= kLimit) throw Engine::FormatError(kBadFormat);
        }
        return value;
    }
    // The text after ":" up to the closing "}" (which must exist); "{" is not allowed in it.
    std::string_view FormatString() {
        const std::size_t start = ++pos_;
        // The first "}" closes the item, even when another follows: "{0:D2}}}" with 7 gives 07 and
        // then a literal brace. The position stays on the closing brace, which Read consumes.
        const std::size_t end = text_.find_first_of("{}", start);
        if (end == std::string_view::npos || text_[end] == '{')
            throw Engine::FormatError(kBadFormat);
        pos_ = end;
        return text_.substr(start, end - start);
    }

    std::string_view text_;
    std::size_t pos_;
};

// Appends one argument, padded to the item's width.
void AppendItem(std::string& out, const Item& item, std::span<const FormatArg> args) {
    if (item.index >= args.size()) throw Engine::FormatError(kBadIndex);
    const std::size_t start = out.size();
    args[item.index].AppendTo(out, item.format);
    // Only the text just appended is measured, in UTF-16 units. An item without a width has width
    // 0 and returns on the next line, which also keeps the subtraction below from wrapping.
    const auto length = StringHelper::Utf16Length(std::string_view(out).substr(start));
    if (static_cast<std::size_t>(item.width) <= length) return;
    const std::size_t pad = static_cast<std::size_t>(item.width) - length;
    if (item.leftAlign)
        out.append(pad, ' ');
    else
        out.insert(start, pad, ' ');
}

}  // namespace

void FormatTextInto(std::string& out, std::string_view format, std::span<const FormatArg> args) {
    std::size_t pos = 0;
    while (pos < format.size()) {
        const std::size_t brace = format.find_first_of("{}", pos);
        out += format.substr(pos, brace - pos);
        if (brace == std::string_view::npos) return;
        const char next = brace + 1 < format.size() ? format[brace + 1] : '\0';
        // Pairs are taken from the left before an item is considered: "{{{0}}}" with 5 yields a
        // literal brace, the item and another literal brace, hence {5}.
        if (next == format[brace]) {  // "{{" or "}}"
            out += next;
            pos = brace + 2;
        } else if (format[brace] == '}') {
            throw Engine::FormatError(kBadFormat);
        } else {
            ItemReader reader(format, brace + 1);
            const Item item = reader.Read();
            AppendItem(out, item, args);
            pos = reader.pos();
        }
    }
}

std::string FormatText(std::string_view format, std::span<const FormatArg> args) {
    std::string out;
    out.reserve(format.size() + 16);
    FormatTextInto(out, format, args);
    return out;
}

// The list's array lives until the caller's full expression ends, and the result owns its
// characters, so the span is not used after its elements are gone.
std::string FormatText(std::string_view format, std::initializer_list<FormatArg> args) {
    return FormatText(format, std::span<const FormatArg>(args.begin(), args.size()));
}

}  // namespace Framework
