#pragma once

namespace gridpoly {

// The forms of direct_insert_all_points's tests: plain, eight at a time, or
// sixteen at a time.
enum class DirectForm { PLAIN, AVX2, AVX512 };

// Whether this build and processor run form.
bool direct_form_available(DirectForm form);

// This thread's direct_insert_all_points uses the widest form at or below
// form that the processor has (the widest of all by default): for tests,
// which reach every form on one machine.
void use_direct_form(DirectForm form);

}  // namespace gridpoly
