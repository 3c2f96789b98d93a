#pragma once

#include "construction/setup/construction_setup.h"
#include "construction/triangulated_insertion.h"
#include "gridpoly/gridpoly.h"

namespace gridpoly {

// The working memory of one build, kept by a caller that runs many builds on
// one thread (a batch) so that it is allocated once rather than per build.
struct BuildScratch {
    ConstructionRun run;
    InsertionScratch insertion;
};

// build_polygon(request) in the working memory of scratch: the same result
// as a fresh build, whatever builds the scratch served before.
[[nodiscard]] Polygon build_polygon_reusing(const BuildRequest& request, BuildScratch& scratch);

}  // namespace gridpoly
