// The rules between render's options.
#include "render/option_rules.h"

// Works out from a filled-in request which options must, may or must not be given, and words the
// first breach as a message. brokenRule walks the options passed to it, asks each one's need
// function for a Requirement and compares that with the names given; the checks that span several
// options follow, the WebP size last. The need functions share the small predicates on palette,
// animation and fine grid, so they agree on those questions. Nothing here keeps state: each answer
// depends on the arguments alone.
bool drawsPalette(const RenderRequest &request) {
    return request.seed && !request.paletteNumber && !request.paletteFile;
}

bool animates(const RenderRequest &request) {
    return request.gif || request.webp;
}

PictureSize animationSizeOf(const RenderRequest &request) {
    if (request.size) {
        return *request.size;
    }
    const int scale = request.scale.value_or(1);
    const int height = screenHeight * scale;
    // Multiplying before dividing keeps the integers exact: at --scale 2 the height is 400, and
    // 400 * 6 / 5 gives 480 beside a width of 640.
    return {screenWidth * scale,
            request.animationSize == AnimationSize::raw ? height : height * 6 / 5};
}

// A size counts even when it equals the screen's 320x200, while --scale 1 does not; forOut, forPng
// and forAnimate all rest on this.
bool drawsFineGrid(const RenderRequest &request) {
    return request.size || request.scale.value_or(1) > 1;
}

bool hasPalette(const RenderRequest &request) {
    return drawsPalette(request) || request.paletteNumber || request.paletteFile;
}

namespace option_rules {

namespace {

constexpr Requirement mustGive{Need::required, {}};
constexpr Requirement mayGive{Need::optional, {}};
constexpr Requirement unusedWithFrom{Need::unused, "with --from"};
constexpr Requirement withoutAnimation{Need::unused, "without --gif or --webp"};

std::string sizeText(PictureSize size) {
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

// libwebp refuses a larger picture only once every frame is made, which at --scale 52 takes
// seconds and gigabytes: the size is known from the options alone.
std::optional<std::string> webpTooLarge(const RenderRequest &r) {
    const PictureSize size = animationSizeOf(r);
    // Either side alone can break the limit: 320 * 51 = 16320 fits and 320 * 52 = 16640 does not,
    // though the 4:3 height is then only 12480.
    if (!r.webp || (size.width <= largestWebpSide && size.height <= largestWebpSide)) {
        return std::nullopt;
    }
    const std::string madeBy =
        r.size ? "--size " + sizeText(*r.size) : "--scale " + std::to_string(r.scale.value_or(1));
    return "--webp: a WebP is at most " + std::to_string(largestWebpSide) +
           " pixels wide and tall, and " + madeBy + " makes the animation " + sizeText(size);
}

} // namespace

Requirement always(const RenderRequest &) {
    return mayGive;
}

Requirement forDrawing(const RenderRequest &r) {
    return r.from ? unusedWithFrom : mayGive;
}

Requirement patternValue(const RenderRequest &r) {
    // Tested before the seed, since without a seed the last line would demand the very pattern
    // values that --from does away with.
    if (r.from) {
        return unusedWithFrom;
    }
    return r.seed ? mayGive : mustGive;
}

Requirement forJulia(const RenderRequest &r) {
    // Comes first so that mandel refuses the constant even with a seed, where patternValue would
    // allow it.
    if (r.kind == mandelBased) {
        return {Need::unused, "with --kind mandel"};
    }
    return patternValue(r);
}

Requirement forSeed(const RenderRequest &r) {
    if (r.from) {
        return unusedWithFrom;
    }
    return r.seed ? mayGive : Requirement{Need::unused, "without --seed"};
}

Requirement forPalette(const RenderRequest &r) {
    if (r.from) {
        return unusedWithFrom;
    }
    return hasPalette(r) ? mayGive : Requirement{Need::unused, "without a palette"};
}

Requirement forOut(const RenderRequest &r) {
    if (r.from) {
        return unusedWithFrom;
    }
    // drawsFineGrid is also true for a size, so the size is tested first to make the message name
    // the option that was given.
    if (r.size) {
        return {Need::unused, "with --size: BASE.bld holds only the 320x200 screen"};
    }
    if (drawsFineGrid(r)) {
        return {Need::unused, "with --scale above 1: BASE.bld holds only the 320x200 screen"};
    }
    return r.png || animates(r) ? mayGive : mustGive;
}

Requirement forPng(const RenderRequest &r) {
    // Where forOut refuses the saved pair, a PNG is required unless an animation already gives the
    // run something to write.
    return (r.from || drawsFineGrid(r)) && !animates(r) ? mustGive : mayGive;
}

Requirement forAnimate(const RenderRequest &r) {
    if (!animates(r)) {
        return withoutAnimation;
    }
    if (r.animate == AnimationKind::drawing) {
        if (r.from) {
            return {Need::unused, "with --from: a saved picture has no drawing to show"};
        }
        if (drawsFineGrid(r)) {
            return {Need::unused, "as drawing with --scale above 1 or --size: the drawing is "
                                  "the screen's own"};
        }
    }
    return mayGive;
}

Requirement forBackward(const RenderRequest &r) {
    if (!animates(r)) {
        return withoutAnimation;
    }
    return r.animate == AnimationKind::drawing ? Requirement{Need::unused, "with --animate drawing"}
                                               : mayGive;
}

Requirement forAnimationSize(const RenderRequest &r) {
    if (!animates(r)) {
        return withoutAnimation;
    }
    return r.size ? Requirement{Need::unused, "with --size (its pixels are square)"} : mayGive;
}

Requirement forPngSize(const RenderRequest &r) {
    if (r.size) {
        return {Need::unused, "with --size (its pixels are square)"};
    }
    return r.png ? mayGive : Requirement{Need::unused, "without --png"};
}

Requirement forScale(const RenderRequest &r) {
    if (r.from) {
        return unusedWithFrom;
    }
    return r.size ? Requirement{Need::unused, "with --size"} : mayGive;
}

// Every required option given, no option given that the others leave unused, at most one
// way of naming the palette, a palette for a PNG, and a WebP of a size a WebP can have.
std::optional<std::string> brokenRule(const std::vector<RenderOption> &options,
                                      const RenderRequest &request,
                                      const std::set<std::string_view> &given) {
    // The order of the options decides which breach is reported: with render's own table and
    // nothing given, --kind is the first one missing, because --seed is optional.
    for (const RenderOption &option : options) {
        const Requirement requirement = option.need(request);
        const bool isGiven = given.count(option.name) > 0;
        if (requirement.need == Need::required && !isGiven) {
            return "missing " + withValueName(option);
        }
        if (requirement.need == Need::unused && isGiven) {
            return std::string(option.name) + " is not used " + std::string(requirement.because);
        }
    }
    // --auto-palette is counted although hasPalette does not look at it, so --seed 5
    // --auto-palette --palette 3 counts two and is refused.
    const int paletteNames = (request.paletteNumber ? 1 : 0) + (request.paletteFile ? 1 : 0) +
                             (request.autoPalette ? 1 : 0);
    if (paletteNames > 1) {
        return "give only one of --palette, --palette-file and --auto-palette";
    }
    // With --from the loop has already refused the seed and the palette options, so hasPalette
    // would be false for a valid request and must not decide here.
    if (request.png && !request.from && !hasPalette(request)) {
        return "--png needs a palette: --palette N or --palette-file FILE";
    }
    if (animates(request) && !request.from && !hasPalette(request)) {
        return std::string(request.gif ? "--gif" : "--webp") +
               " needs a palette: --palette N or --palette-file FILE";
    }
    return webpTooLarge(request);
}

} // namespace option_rules
