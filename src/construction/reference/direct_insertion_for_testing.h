#pragma once

namespace gridpoly {

// Whether this thread's direct_insert_all_points uses the vector forms of its
// tests and draws where the processor has them (true, the default) or the
// plain forms throughout: for tests, which reach both on one machine.
void use_direct_vector_forms(bool use);

}  // namespace gridpoly
