// The rules between render's options: when each option must, may or must not be given once
// the others are known, and the few rules no single option's requirement can say.
#pragma once

#include "render/render_request.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace option_rules {

// libwebp makes no picture wider or taller than this (its WEBP_MAX_DIMENSION).
constexpr int largestWebpSide = 16383;

// Each option's requirement, given the request the other options make.
Requirement always(const RenderRequest &request);
// A setting of the pattern to draw: not with --from.
Requirement forDrawing(const RenderRequest &request);
// A value the seed would choose: required only without a seed.
Requirement patternValue(const RenderRequest &request);
// The constant of the julia kind.
Requirement forJulia(const RenderRequest &request);
// A setting that only steers the random choices.
Requirement forSeed(const RenderRequest &request);
// What changes the palette: only when there is one.
Requirement forPalette(const RenderRequest &request);
Requirement forOut(const RenderRequest &request);
Requirement forPng(const RenderRequest &request);
Requirement forPngSize(const RenderRequest &request);
Requirement forAnimate(const RenderRequest &request);
Requirement forBackward(const RenderRequest &request);
Requirement forAnimationSize(const RenderRequest &request);
Requirement forScale(const RenderRequest &request);

// The first rule that the request, made of the options `given` of `options`, breaks, as a
// one-line message; nothing when it breaks none.
std::optional<std::string> brokenRule(const std::vector<RenderOption> &options,
                                      const RenderRequest &request,
                                      const std::set<std::string_view> &given);

} // namespace option_rules
