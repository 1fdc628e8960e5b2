/*
 * Splits an SVG document into horizontal strips, rasterises them at the same time and stacks the
 * results into one surface. Rasterise gets the visible area from ReadView, has WithView write a
 * copy of the document for each strip, and passes each copy to RasteriseWhole, the first on the
 * calling thread and the others through MakeSurfaceBeside. All reading of the document rests on
 * ReadRoot, a small scanner that looks no further than the root's start tag. Whatever it or the
 * value parsers cannot make sense of becomes an empty optional, which Rasterise turns into null.
 */
#include "engine/sdl/SvgBands.h"

#include <SDL_image.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <vector>

#include "engine/sdl/SurfaceJob.h"

namespace Engine {
namespace {

struct Attribute {
    std::string name;
    std::string value;
};

// The root element's start tag: where its attributes begin and end in the text, and them.
struct RootTag {
    std::size_t attributesBegin = 0;  // just after "<svg"
    std::size_t attributesEnd = 0;    // at the "/>" or ">" that closes the tag
    std::vector<Attribute> attributes;
    // The pointer leads into this tag's own list, so it holds only while the RootTag lives. With a
    // repeated name the first one counts.
    [[nodiscard]] const std::string* Find(const char* name) const {
        for (const Attribute& a : attributes)
            if (a.name == name) return &a.value;
        return nullptr;
    }
};

// The cast matters for UTF-8 text: bytes above 127 may be negative as char, and std::isspace is
// undefined for those.
bool IsSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Skips what may stand before the root element: the XML declaration, processing
// instructions, comments, a document type. npos when the text ends first.
std::size_t RootStart(const std::string& text) {
    std::size_t pos = 0;
    while ((pos = text.find('<', pos)) != std::string::npos) {
        auto skipTo = [&](const char* end) {
            std::size_t at = text.find(end, pos);
            return at == std::string::npos ? at : at + std::strlen(end);
        };
        // Comments are tested before the general "<!" case, which they match too: in "<!-- a > b
        // -->" that case would stop at the first ">".
        if (text.compare(pos, 4, "<!--") == 0)
            pos = skipTo("-->");
        else if (text.compare(pos, 2, "<?") == 0)
            pos = skipTo("?>");
        else if (text.compare(pos, 2, "<!") == 0)
            pos = skipTo(">");
        else
            return pos;
        if (pos == std::string::npos) return pos;
    }
    return pos;
}

std::optional<RootTag> ReadRoot(const std::string& text) {
    const std::size_t start = RootStart(text);
    if (start == std::string::npos || text.compare(start, 4, "<svg") != 0) return std::nullopt;
    RootTag tag;
    std::size_t pos = start + 4;
    tag.attributesBegin = pos;
    if (pos >= text.size() || !(IsSpace(text[pos]) || text[pos] == '>' || text[pos] == '/'))
        return std::nullopt;  // another element whose name begins with "svg"
    // Each turn reads one name, "=" and quoted value. From width="64px" x='0'/> come the pairs
    // (width, 64px) and (x, 0), and the loop ends at the "/". A name without a value, or a quote
    // left open, refuses the whole tag.
    while (true) {
        while (pos < text.size() && IsSpace(text[pos]))
            ++pos;
        if (pos >= text.size()) return std::nullopt;
        if (text[pos] == '>' || text[pos] == '/') break;
        const std::size_t nameBegin = pos;
        while (pos < text.size() && !IsSpace(text[pos]) && text[pos] != '=' && text[pos] != '>')
            ++pos;
        Attribute a{text.substr(nameBegin, pos - nameBegin), {}};
        while (pos < text.size() && IsSpace(text[pos]))
            ++pos;
        if (pos >= text.size() || text[pos] != '=') return std::nullopt;
        ++pos;
        while (pos < text.size() && IsSpace(text[pos]))
            ++pos;
        if (pos >= text.size() || (text[pos] != '"' && text[pos] != '\'')) return std::nullopt;
        const char quote = text[pos++];
        const std::size_t close = text.find(quote, pos);
        if (close == std::string::npos) return std::nullopt;
        // Kept as written, with entities such as &amp; not decoded, so that WithView can put it
        // back unchanged.
        a.value = text.substr(pos, close - pos);
        pos = close + 1;
        tag.attributes.push_back(std::move(a));
    }
    tag.attributesEnd = pos;
    return tag;
}

// A length in pixels: a plain number, or one followed by "px".
std::optional<double> Pixels(const std::string& value) {
    const char* begin = value.c_str();
    char* end = nullptr;
    const double v = std::strtod(begin, &end);
    // Written as !(v > 0) so that NaN is refused along with zero and negative lengths.
    if (end == begin || !(v > 0) || !std::isfinite(v)) return std::nullopt;
    std::string rest(end);
    while (!rest.empty() && IsSpace(rest.back()))
        rest.pop_back();
    // "64", "64px" and "64px " pass; "2em", "50%" and "64 px" do not, as only trailing spaces were
    // removed.
    if (!rest.empty() && rest != "px") return std::nullopt;
    return v;
}

std::optional<SvgView> ViewBox(const std::string& value) {
    double v[4];
    const char* p = value.c_str();
    // Commas and spaces both separate, in any mix: "0,0 200 100" gives x 0, y 0, width 200, height
    // 100.
    for (double& out : v) {
        while (*p && (IsSpace(*p) || *p == ','))
            ++p;
        char* end = nullptr;
        out = std::strtod(p, &end);
        if (end == p || !std::isfinite(out)) return std::nullopt;
        p = end;
    }
    // Rasterise divides by the width and scales by the height, so neither may be zero.
    if (!(v[2] > 0) || !(v[3] > 0)) return std::nullopt;
    return SvgView{v[0], v[1], v[2], v[3]};
}

std::string Number(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.10g", v);
    return text;
}

// The document rasterised at exactly `width`×`height` pixels (its aspect), or null.
SDL_Surface* RasteriseWhole(const std::string& text, int width, int height) {
    // SDL reads straight from the string's memory without copying it, so the text must stay alive
    // and unchanged until the load returns.
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
    if (!rw) return nullptr;
    SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, width, height);
    SDL_RWclose(rw);
    // SDL_image keeps the document's aspect and may return another size than asked for. Rasterise
    // copies width * 4 bytes a row and counts on the exact number of rows, so any other surface is
    // refused here.
    if (s && (s->w != width || s->h != height || s->format->BytesPerPixel != 4)) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    return s;
}

}  // namespace

bool SvgBands::IsSvg(const std::string& text) {
    return ReadRoot(text).has_value();
}

std::optional<SvgView> SvgBands::ReadView(const std::string& text) {
    const std::optional<RootTag> root = ReadRoot(text);
    if (!root) return std::nullopt;
    const std::string* width = root->Find("width");
    const std::string* height = root->Find("height");
    std::optional<double> w, h;
    if (width || height) {
        // With only one of the two given, the other would have to be guessed.
        if (!width || !height) return std::nullopt;
        w = Pixels(*width);
        h = Pixels(*height);
        if (!w || !h) return std::nullopt;
    }
    if (const std::string* box = root->Find("viewBox")) {
        std::optional<SvgView> view = ViewBox(*box);
        if (!view) return std::nullopt;
        // A size of another aspect than the view box would place the picture inside it.
        if (w && std::abs(*w * view->height - *h * view->width) > 1e-6 * *w * view->height)
            return std::nullopt;
        // A size of 200 by 100 over the view box "0 0 400 200" gets here, since 200 * 200 equals
        // 100 * 400; 200 by 120 does not. Without a size the view box alone decides.
        return view;
    }
    if (!w) return std::nullopt;
    // Without a view box one user unit is one pixel, counted from the origin.
    return SvgView{0, 0, *w, *h};
}

std::optional<std::string> SvgBands::WithView(const std::string& text, const SvgView& view,
                                              int width, int height) {
    const std::optional<RootTag> root = ReadRoot(text);
    if (!root || width <= 0 || height <= 0) return std::nullopt;
    std::string tag;
    // The attributes that place and size the root are left out: those written below would
    // otherwise appear twice, which is not well-formed XML.
    for (const Attribute& a : root->attributes) {
        if (a.name == "width" || a.name == "height" || a.name == "viewBox" ||
            a.name == "preserveAspectRatio" || a.name == "x" || a.name == "y")
            continue;
        // One of the two quotes always fits: a value holding a double quote was itself read
        // between single ones, so it has no single quote inside.
        const char quote = a.value.find('"') == std::string::npos ? '"' : '\'';
        tag += ' ' + a.name + '=' + quote + a.value + quote;
    }
    tag += " width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
           "\" viewBox=\"" + Number(view.x) + ' ' + Number(view.y) + ' ' + Number(view.width) +
           ' ' + Number(view.height) + "\" preserveAspectRatio=\"none\"";
    // Everything from the closing "/>" or ">" on is copied as it is, so the shapes keep their
    // coordinates and only the window onto them moves.
    return text.substr(0, root->attributesBegin) + tag + text.substr(root->attributesEnd);
}

SDL_Surface* SvgBands::Rasterise(const std::string& text, int width, int height, int bands) {
    // A percent sign anywhere counts, even in a comment or a style, as lengths inside the document
    // are not parsed.
    if (text.find('%') != std::string::npos) return nullptr;
    const std::optional<SvgView> view = ReadView(text);
    // Fewer rows than bands would leave some band with no rows at all.
    if (!view || width <= 0 || bands < 2 || height < bands) return nullptr;
    // Asked for at the document's own aspect (within half a pixel), as the bands keep it.
    if (std::abs(width * view->height / view->width - height) > 0.5) return nullptr;
    std::vector<std::string> texts;
    std::vector<int> rows;
    for (int i = 0; i < bands; ++i) {
        // Each band's bottom is the next one's top, so rounding leaves no gap or overlap: 10 rows
        // in 3 bands start at 0, 3 and 6 and are 3, 3 and 4 high. With a view 200 units high a row
        // is 20 units, so the second band shows 60 units from 60 down.
        const int top = height * i / bands;
        const int bottom = height * (i + 1) / bands;
        const double unitsPerRow = view->height / height;
        SvgView band{view->x, view->y + top * unitsPerRow, view->width,
                     (bottom - top) * unitsPerRow};
        std::optional<std::string> bandText = WithView(text, band, width, bottom - top);
        if (!bandText) return nullptr;
        texts.push_back(std::move(*bandText));
        rows.push_back(bottom - top);
    }
    // Started only once texts and rows are complete: the jobs hold references to both, and a later
    // push_back could move the strings under them.
    std::vector<std::future<SDL_Surface*>> made;
    for (int i = 1; i < bands; ++i)
        made.push_back(MakeSurfaceBeside(
            [&texts, &rows, width, i] { return RasteriseWhole(texts[i], width, rows[i]); }));
    std::vector<SDL_Surface*> parts{RasteriseWhole(texts[0], width, rows[0])};
    // Waits for every job in band order, so the parts line up from top to bottom. A job that got
    // no thread runs here, inside get.
    for (auto& f : made)
        parts.push_back(f.get());
    SDL_Surface* out = nullptr;
    bool complete = true;
    // parts[0] is checked first; if it is null, complete turns false and the format comparison is
    // not evaluated for any part.
    for (SDL_Surface* p : parts)
        complete = complete && p && p->format->format == parts[0]->format->format;
    if (complete)
        out = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, parts[0]->format->format);
    // y runs on across the parts. Rows are copied one at a time because the surfaces may differ in
    // pitch.
    int y = 0;
    for (SDL_Surface* p : parts) {
        if (out) {
            for (int row = 0; row < p->h; ++row, ++y)
                std::memcpy(static_cast<Uint8*>(out->pixels) + y * out->pitch,
                            static_cast<const Uint8*>(p->pixels) + row * p->pitch,
                            static_cast<std::size_t>(width) * 4);
        }
        // Parts are freed whether or not the picture was put together; the surface returned is the
        // caller's to free.
        if (p) SDL_FreeSurface(p);
    }
    return out;
}

}  // namespace Engine
