#pragma once

// OpenGL 3.3 core entry points, linked directly (the system's GL dispatch library exports
// them). Only calls that OpenGL ES 3.0 also has are used, so the drawing code can serve phones.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
