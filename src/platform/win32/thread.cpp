#include "platform/thread.h"

#include <system_error>
#include <thread>

bool platformStartThread(std::function<void()> body) {
    try {
        std::thread(std::move(body)).detach();
        return true;
    } catch (const std::system_error&) {
        return false;  // out of threads or memory for one
    }
}
