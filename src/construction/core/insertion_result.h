#pragma once

namespace gridpoly {

// How a whole insertion phase ended.
enum class InsertionResult {
    COMPLETE,        // every point is a vertex
    NONCONVERGENCE,  // no edge was left: the partial polygon and the pending points stay
    OUT_OF_MEMORY,   // working memory could not be allocated
    CANCELLED,       // the caller's cancel flag was set: the arrays are of no account
};

}  // namespace gridpoly
