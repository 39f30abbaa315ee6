// qblend: a list's value at a fractional position, between its two
// neighbouring members.
#include "../blend.h"

namespace {

using blend::Blend;

constexpr blend::Texts texts{"Qblend:Inapropriate List Member", "Inapropriate List Member in Qblend"};

// Outside 0..n-1 there is no answer. The difference of the two members is
// taken in single precision.
bool read(const blend::Floats& L, double x, double* v)
{
    if (!(x >= 0 && x <= L.n - 1))
        return false;
    long i = (long)x;
    if (x == (double)i) {
        *v = L[i];
        return true;
    }
    float d = L[i + 1] - L[i];
    *v = (double)d * (x - i) + L[i];
    return true;
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<Blend> c("qblend", "Reads a list at a fractional position, between its neighbouring members.");
    blend::declare<texts, read>(c, {"List to process or position to query", "Position to query or List to Store"},
                                "Interpolated value at position");
    return c.finish();
}
