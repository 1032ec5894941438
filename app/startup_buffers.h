// The large buffers, obtained once at start-up and never freed or resized.
#pragma once

// Allocates in the documented order, then the staging block of a pass (as large as
// Data); false (after the "No memory" box) when one failed.
bool AllocateBuffers();
