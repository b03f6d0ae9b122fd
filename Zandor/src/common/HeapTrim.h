#pragma once
// Giving freed heap back to the system after the console's large one-off work.
//
// Loading a structure, applying a status document and laying out the views of thousands of
// lifts allocate as much in passing as they keep; the freed pieces end up between the
// model's small objects and would stay resident for the whole shift. Such work asks for a
// trim; the window thread runs it when it next goes idle, after the paints that follow the
// work (which free their own working lists). Asking is cheap and safe from any thread.

class CHeapTrim
{
public:
    // Blocks from this size up are mapped on their own, never carved from the heap.
    static constexpr int s_MapThreshold = 256 * 1024;

    // Fixes the allocator's threshold for mapped blocks. The moving default rises to the
    // size of the largest block freed, so after one large text the next ones come from the
    // heap, where the model's small pieces pin them; with a fixed threshold every large
    // text is mapped alone and given back whole when freed.
    static void FixMapThreshold();
    // Gives the freed pages back now.
    static void Now();
    // Asks for a trim at the window thread's next idle moment.
    static void Request();
    // Trims when asked since the last call (the window thread's idle handler).
    static void RunIfRequested();
};
