// Replaces one of the saver's seams (a function pointer tests stand in for) for as long
// as the guard lives, so a test that ends early by a failed assertion cannot leave the
// stand-in in place for the tests after it.
#pragma once

template <typename Seam>
struct SeamGuard {
    Seam& seam;
    Seam saved;
    SeamGuard(Seam& which, Seam standIn) : seam(which), saved(which) { seam = standIn; }
    ~SeamGuard() { seam = saved; }
    SeamGuard(const SeamGuard&) = delete;
    SeamGuard& operator=(const SeamGuard&) = delete;
};
