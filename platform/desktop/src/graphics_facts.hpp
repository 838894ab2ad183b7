#pragma once

namespace desktop {

// What the current OpenGL context tells of the graphics hardware.
struct GraphicsFacts {
    int memoryMB = 0;      // dedicated video memory; 0 when the driver does not say
    int shaderLevel = 30;  // the engine's shader-level scale, from the context's version
};

// Needs the context current.
GraphicsFacts readGraphicsFacts();

// The shader level of an OpenGL version: 3.3 reads 35 (the OpenGL ES 3.0 feature level),
// 4.0 to 4.2 read 46, 4.3 and later (compute shaders) read 50, anything older 30.
int shaderLevelOf(int major, int minor);

}  // namespace desktop
