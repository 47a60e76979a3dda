/*
 * Turns font requests into FreeType faces that measure and draw text. CPOSTypeface::open clamps
 * the request, asks the single Engine for a font file, opens it and hands the face to a
 * FreeTypeface, which owns it from then on. The Engine keeps the FreeType library, a private
 * fontconfig configuration and the cache of matches, so its lifetime bounds that of the faces.
 * Drawing runs the same layout as measuring, which keeps the drawn glyphs on the reported pen
 * positions.
 */
#include "os/CPOSTypeface.h"

#include <dlfcn.h>

#include <algorithm>
#include <climits>
#include <map>
#include <tuple>
#include <unordered_map>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

// Fonts through fontconfig (matching) and FreeType (metrics and grey-scale rendering).

namespace {
constexpr int kMaxPixelHeight = 1024;
// At this size the whole cache is emptied and fills again from later requests.
constexpr std::size_t kMaxCachedMatches = 256;
// Layout positions saturate here, far beyond any bitmap that is drawn.
constexpr long long kMaxPosition = INT_MAX / 2;

// 26.6 fixed point to whole pixels, rounded (floor division, also for negative values).
long long roundFixed(long long value) {
    // Adding 32 (half a pixel) before the floor division sends halves upwards: 96 (1.5 pixels)
    // gives 128 / 64 = 2, and -96 gives -((64 + 63) / 64) = -1. The negative branch is needed
    // because C++ division truncates towards zero.
    long long shifted = value + 32;
    return shifted >= 0 ? shifted / 64 : -((-shifted + 63) / 64);
}

// index selects the face within a file that holds several; it goes to FT_New_Face as fontconfig
// reports it.
struct FontFile {
    std::string path;
    int index = 0;
    std::string family;
};

// The process-wide font engine, started at the first font request.
class Engine {
public:
    static Engine& instance() {
        static Engine engine;
        return engine;
    }

    // Null when FreeType could not start; open gives up in that case.
    FT_Library library() const { return _library; }
    // false once the engine is destroyed at unload.
    static inline bool alive = true;

    // The file fontconfig chooses for the family, weight and slant; false when it finds none.
    // Answers are kept, so a layout's many text measurements match once.
    bool match(const std::string& family, int weight, bool italic, FontFile& out) {
        if (!_config)
            return false;
        // The pixel height is not part of the key, because the matched file does not depend on it
        // here: one entry serves every size.
        const auto key = std::make_tuple(family, weight, italic);
        auto it = _matches.find(key);
        if (it == _matches.end()) {
            // Clearing has to come before the insertion, since it invalidates every iterator into
            // the map.
            if (_matches.size() >= kMaxCachedMatches)
                _matches.clear();
            FontFile file;
            const bool found = runMatch(family, weight, italic, file);
            // Failed matches are stored too, so a family without a font is not searched for again
            // until the cache is cleared.
            it = _matches.emplace(key, std::make_pair(found, file)).first;
        }
        out = it->second.second;
        return it->second.first;
    }

private:
    // A fontconfig configuration of our own: the host's (a GTK host has one) is never changed
    // or finished, and ours is freed when the module is unloaded.
    Engine() : _config(FcInitLoadConfigAndFonts()) {
        if (FT_Init_FreeType(&_library) != 0)
            _library = nullptr;
        keepFontconfigLoaded();
    }
    // Fontconfig keeps process-wide texts (default languages, program name) that only FcFini
    // frees, and FcFini would finish the host's fontconfig too. So the library stays loaded once
    // used: a module that its host unloads leaves that state reachable instead of lost.
    static void keepFontconfigLoaded() {
        Dl_info info;
        // RTLD_NOLOAD only finds the copy that is already loaded, and RTLD_NODELETE then marks
        // that copy as permanent. The handle is not needed afterwards.
        if (dladdr(reinterpret_cast<void*>(&FcInitLoadConfigAndFonts), &info) != 0 && info.dli_fname != nullptr)
            dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
    ~Engine() {
        // Done_FreeType also frees every face still open.
        alive = false;
        if (_library)
            FT_Done_FreeType(_library);
        if (_config)
            FcConfigDestroy(_config);
    }

    // Runs one uncached fontconfig query. A match counts as found once it names a file; index and
    // family are optional and keep their defaults when absent.
    bool runMatch(const std::string& family, int weight, bool italic, FontFile& out) {
        out = FontFile();
        FcPattern* pattern = FcPatternCreate();
        if (!pattern)
            return false;
        // The family goes in as one value: a name with '-', ':' or ',' is not parsed.
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        // Fontconfig has its own weight scale, so the OpenType value must be converted: 400
        // becomes 80 and 700 becomes 200.
        FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
        FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        bool found = false;
        // FcFontMatch expects both substitutions beforehand: first the configuration's rules, such
        // as family aliases, then the defaults for whatever is still unset.
        if (FcConfigSubstitute(_config, pattern, FcMatchPattern)) {
            FcDefaultSubstitute(pattern);
            FcResult result = FcResultNoMatch;
            FcPattern* match = FcFontMatch(_config, pattern, &result);
            if (match) {
                FcChar8* file = nullptr;
                int index = 0;
                FcChar8* matchedFamily = nullptr;
                if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
                    // The strings belong to the match pattern, so they are copied before
                    // FcPatternDestroy releases them.
                    out.path = reinterpret_cast<const char*>(file);
                    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch)
                        out.index = index;
                    if (FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch &&
                        matchedFamily)
                        out.family = reinterpret_cast<const char*>(matchedFamily);
                    found = true;
                }
                FcPatternDestroy(match);
            }
        }
        FcPatternDestroy(pattern);
        return found;
    }

    FcConfig* _config;
    FT_Library _library = nullptr;
    std::map<std::tuple<std::string, int, bool>, std::pair<bool, FontFile>> _matches;
};

// Owns one face at one fixed pixel size. Size and load flags never change after construction,
// which is what keeps the cached advances valid.
class FreeTypeface : public CPOSTypeface {
public:
    FreeTypeface(FT_Face face, const FontFile& file, int pixelHeight, bool antialiased)
        : _face(face), _file(file) {
        // Measuring and rendering share these flags, so the hinted advances belong to the same
        // glyph shapes that are drawn.
        _loadFlags = antialiased ? FT_LOAD_TARGET_NORMAL : (FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME);
        const long long em = pixelHeight;
        // The fallback keeps the divisions below from dividing by zero when a face reports no
        // units per em.
        const long long unitsPerEm = face->units_per_EM > 0 ? face->units_per_EM : 2048;
        const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        long long ascentUnits, descentUnits;
        // FreeType marks an OS/2 table it could not use with version 0xFFFF.
        if (os2 && os2->version != 0xFFFF) {
            ascentUnits = os2->usWinAscent;
            descentUnits = os2->usWinDescent;
        } else {
            ascentUnits = face->ascender;
            // FreeType's descender is normally negative below the baseline, while usWinDescent
            // counts downwards as positive, hence the changed sign.
            descentUnits = -static_cast<long long>(face->descender);
        }
        // Rounds to the nearest pixel in integers: 1854 units at 16 pixels and 2048 units per em
        // give (59328 + 2048) / 4096 = 14.
        _ascent = static_cast<int>((2 * ascentUnits * em + unitsPerEm) / (2 * unitsPerEm));
        _descent = static_cast<int>((2 * std::max(0LL, descentUnits) * em + unitsPerEm) / (2 * unitsPerEm));
    }
    ~FreeTypeface() override {
        // A typeface may outlive the static engine at exit. Its face was then freed together with
        // the library, and FT_Done_Face would free it a second time.
        if (Engine::alive)
            FT_Done_Face(_face);
    }

    int ascent() const override { return _ascent; }
    int descent() const override { return _descent; }
    std::string familyName() const override { return _file.family; }
    std::string fileName() const override { return _file.path; }

    void layout(const std::u32string& text, std::vector<int>& positions) override {
        positions.assign(1, 0);
        positions.reserve(text.size() + 1);
        long long pen = 0;
        FT_UInt previous = 0;
        for (char32_t c : text) {
            const FT_UInt glyph = FT_Get_Char_Index(_face, c);
            pen += kerning(previous, glyph);
            // Kerning moves the origin of the current character, which the previous round stored
            // as the end of the text. With advances 10 and 8 and a kerning of -1, the positions go
            // from {0} to {0, 10} and then to {0, 9, 17}.
            positions.back() = static_cast<int>(std::clamp(pen, -kMaxPosition, kMaxPosition));
            pen += advance(glyph);
            positions.push_back(static_cast<int>(std::clamp(pen, -kMaxPosition, kMaxPosition)));
            previous = glyph;
        }
    }

    void draw(const std::u32string& text, int x, int baseline, unsigned char* coverage, int width,
              int height) override {
        if (!coverage || width <= 0 || height <= 0)
            return;
        std::vector<int> positions;
        // Layout has to finish before the loop, because measuring loads glyphs into the same slot
        // that rendering uses.
        layout(text, positions);
        for (std::size_t i = 0; i < text.size(); ++i) {
            const FT_UInt glyph = FT_Get_Char_Index(_face, text[i]);
            // A glyph that fails to load is left out, but its advance stays in the positions, so
            // the characters after it do not shift.
            if (FT_Load_Glyph(_face, glyph, _loadFlags | FT_LOAD_RENDER) != 0)
                continue;
            // The face has one slot that the next load overwrites, so the bitmap is blended before
            // the loop goes on.
            const FT_GlyphSlot slot = _face->glyph;
            const long long left = static_cast<long long>(x) + positions[i] + slot->bitmap_left;
            // bitmap_top counts upwards from the baseline and buffer rows count downwards:
            // baseline 20 with bitmap_top 12 starts at row 8.
            const long long top = static_cast<long long>(baseline) - slot->bitmap_top;
            blend(slot->bitmap, left, top, coverage, width, height);
        }
    }

private:
    // Returns the glyph's rounded advance, loading it only the first time. A glyph that cannot be
    // loaded is remembered with advance 0.
    long long advance(FT_UInt glyph) {
        auto it = _advances.find(glyph);
        if (it != _advances.end())
            return it->second;
        long long value = 0;
        if (FT_Load_Glyph(_face, glyph, _loadFlags) == 0)
            value = roundFixed(_face->glyph->advance.x);
        _advances.emplace(glyph, value);
        return value;
    }

    long long kerning(FT_UInt left, FT_UInt right) const {
        // Glyph 0 stands for "no previous character" at the start of a text and also for a
        // character the font lacks; neither is kerned.
        if (!left || !FT_HAS_KERNING(_face))
            return 0;
        FT_Vector delta{0, 0};
        if (FT_Get_Kerning(_face, left, right, FT_KERNING_DEFAULT, &delta) != 0)
            return 0;
        return roundFixed(delta.x);
    }

    // Adds a glyph bitmap at (left, top), clipped to the buffer.
    static void blend(const FT_Bitmap& bitmap, long long left, long long top, unsigned char* coverage,
                      int width, int height) {
        if (!bitmap.buffer || bitmap.pitch == 0)
            return;
        const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
        if (!mono && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
            return;
        const long long rows = bitmap.rows, columns = bitmap.width;
        const long long pitch = bitmap.pitch;
        // The ranges are in bitmap coordinates. With left = -3, 8 columns and a buffer 100 wide,
        // columns 3 to 7 are used; a bitmap wholly outside gives an empty range.
        const long long rowStart = std::max(0LL, -top), rowEnd = std::min(rows, height - top);
        const long long columnStart = std::max(0LL, -left), columnEnd = std::min(columns, width - left);
        for (long long r = rowStart; r < rowEnd; ++r) {
            // A negative pitch stores the rows bottom-up.
            const unsigned char* source = bitmap.buffer + (pitch > 0 ? r * pitch : (rows - 1 - r) * -pitch);
            unsigned char* target = coverage + (top + r) * width + left;
            for (long long c = columnStart; c < columnEnd; ++c) {
                int value;
                // Mono bitmaps hold eight pixels per byte, highest bit first: column 10 is mask
                // 0x20 of byte 1. Grey values are scaled so that the brightest level becomes 255.
                if (mono)
                    value = (source[c >> 3] & (0x80 >> (c & 7))) ? 255 : 0;
                else
                    value = source[c] * 255 / (bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 255);
                target[c] = static_cast<unsigned char>(std::min(255, target[c] + value));
            }
        }
    }

    FT_Face _face;
    FontFile _file;
    FT_Int32 _loadFlags;
    int _ascent = 0;
    int _descent = 0;
    std::unordered_map<FT_UInt, long long> _advances;
};

// Returns a face sized and ready for use that the caller must free, or null. Width 0 in
// FT_Set_Pixel_Sizes means the same as the height.
FT_Face openFace(FT_Library library, const FontFile& file, int pixelHeight) {
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.path.c_str(), file.index, &face) != 0)
        return nullptr;
    if (!FT_IS_SCALABLE(face) || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelHeight)) != 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    return face;
}
} // namespace

std::unique_ptr<CPOSTypeface> CPOSTypeface::open(const CPOSFontRequest& request) {
    Engine& engine = Engine::instance();
    if (!engine.library())
        return nullptr;
    // Clamping comes before matching, so out-of-range weights share the cache entry of the nearest
    // limit.
    const int pixelHeight = std::clamp(request.pixelHeight, 1, kMaxPixelHeight);
    const int weight = std::clamp(request.weight, 1, 1000);
    // The metric-compatible face for "Arial" first, then the face every Debian system has.
    for (const std::string& family : {request.family, std::string("Liberation Sans"), std::string("DejaVu Sans")}) {
        FontFile file;
        // A failed match and a file that FreeType cannot open both lead on to the next family.
        if (!engine.match(family, weight, request.italic, file))
            continue;
        if (FT_Face face = openFace(engine.library(), file, pixelHeight))
            return std::make_unique<FreeTypeface>(face, file, pixelHeight, request.antialiased);
    }
    return nullptr;
}
