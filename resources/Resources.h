#pragma once

// Registers the compiled-in resource collections; safe to call more than once.
void initResources();
