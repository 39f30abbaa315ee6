// qfillgap: a list's value at a fractional position, its zeros taken as gaps
// between the non-zero members on either side.
#include "../blend.h"

namespace {

using blend::Blend;

constexpr blend::Texts texts{"Invalid List Member", "Invalid List Member"};

// Past either end, the end member; outside the non-zero members, 0.0. An
// empty list, a list of zeros and NaN have no answer; every step stays inside
// the list.
bool read(const blend::Floats& L, double x, double* v)
{
    long n = L.n;
    if (n == 0 || std::isnan(x))
        return false;
    if (x > n - 1 || x < 0) {
        *v = L[x < 0 ? 0 : n - 1];
        return true;
    }
    long first = 0, last = n - 1;
    while (first < n && L[first] == 0)
        first++;
    if (first == n)
        return false;
    while (L[last] == 0)
        last--;
    if (x < first || x > last) {
        *v = 0.0;
        return true;
    }
    long j = (long)x;
    if (x == (double)j && (L[j] != 0 || j == 0 || j == n - 1)) {
        *v = L[j];
        return true;
    }
    long k = j;
    while (L[k] == 0 && k > first)
        k--;
    long up = j + 1 < n ? j + 1 : n - 1;
    while (L[up] == 0 && up < last)
        up++;
    float d = L[up] - L[k];
    *v = (double)d * (x - k) / (double)(up - k) + L[k];
    return true;
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<Blend> c("qfillgap", "Reads a list at a fractional position, its zeros taken as gaps between the non-zero members.");
    blend::declare<texts, read>(c, {"List to find value in or position to query.", "List or position to store."},
                                "Interpolated value at position, ignoring 0s");
    return c.finish();
}
