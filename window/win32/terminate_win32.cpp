// What Lumora.exe does with an exception nobody catches: it ends at once, as after any
// other crash. The C++ library's own handler prints the exception's type demangled, and
// its demangler alone is bigger than the rest of the program; defining the handler here
// keeps the library's one out of the executable.
#include <cstdlib>
#include <exception>

namespace __gnu_cxx {

void __verbose_terminate_handler() {
    std::abort();
}

}  // namespace __gnu_cxx
