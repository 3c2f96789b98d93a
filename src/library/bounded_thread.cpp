#include "library/bounded_thread.h"

namespace gridpoly {

int32_t start_bounded_thread(void* (*entry)(void*), void* argument, pthread_t& thread) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return -1;
    int status = pthread_attr_setstacksize(&attributes, THREAD_STACK_BYTES);
    if (status == 0) status = pthread_create(&thread, &attributes, entry, argument);
    pthread_attr_destroy(&attributes);
    return status == 0 ? 0 : -1;
}

}  // namespace gridpoly
