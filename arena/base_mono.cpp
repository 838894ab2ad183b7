#include "arena/base_mono.hpp"
