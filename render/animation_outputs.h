// The GIF and WebP files of a render run, made from the still picture it drew or loaded.
#pragma once

#include "render/animation_frames.h"
#include "render/job_estimate.h"
#include "render/outputs.h"
#include "render/progress.h"
#include "render/render_request.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

// Whether the run keeps the screen after each column it draws.
bool keepsColumns(const RenderRequest &request);
// The pattern loops' after-column call that keeps the current screen in `columns` after each
// column.
AfterColumn keepColumnsIn(std::vector<IndexPicture> &columns);

// --scale above 1 or --size with animations: the fine picture drawn and held whole, since
// every frame shows all of it, and the PNG made in memory too, so that every file can appear
// together. The screen's picture of the same pattern, drawn first on the current machine,
// gives the step as the generator would find it. A message when a library failed.
std::optional<std::string> addFineFiles(const RenderRequest &request,
                                        const PatternParameters &pattern, RunOutputs &files,
                                        std::ostream &err, bool errIsTerminal);

// The work the request asks for, with animations of `frames` frames (0: not known yet).
FineJob jobOf(const RenderRequest &request, int frames);
// Tells on `err` of a job expected to take over a minute or over half the machine's memory.
void tellOfLargeJob(const FineJob &job, std::ostream &err);

// The options of the request's animations, for the line that draws the picture again.
std::vector<std::string> animationWords(const RenderRequest &request);

// Appends the GIF and the WebP that the request asks for to `files`: the colours of `still`
// turning by the picture's `step` (as findRotationStep gives it; --backward turns the other
// way), or the screens of `columns` one after another. `still` and `columns` are at their
// drawn size; the animation's size is applied here. A message when a library failed.
std::optional<std::string> addAnimations(const RenderRequest &request, const IndexPicture &still,
                                         const std::vector<IndexPicture> &columns,
                                         const Palette &palette, std::uint8_t step,
                                         RunOutputs &files, std::ostream &err,
                                         ProgressLine &progress);
