#include <iconv.h>

#include <cerrno>

#include "platform/text_codec.h"

namespace harukopier::platform {

namespace {

constexpr const char* kShiftJis = "CP932";
constexpr const char* kUtf8 = "UTF-8";

// One converter of one direction, opened once. An iconv descriptor carries shift
// state from one call to the next and must not be used by two threads at once:
// each thread has its own (see ConverterTo*), and every conversion starts by
// resetting it, so a conversion that failed half-way leaves nothing behind.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(::iconv_open(to, from)), m_openError(errno) {}
    ~Converter() {
        if (valid()) {
            ::iconv_close(m_cd);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts the whole input or fails: an unconvertible character (EILSEQ) and a
    // character cut off at the end (EINVAL) both fail with EILSEQ.
    Result<std::string> Convert(std::string_view input, const char* operation);

private:
    // (iconv_t)-1 is iconv_open's documented failure value.
    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }  // NOLINT(performance-no-int-to-ptr)

    iconv_t m_cd;
    int m_openError;  // errno of a failed iconv_open
};

Result<std::string> Converter::Convert(std::string_view input, const char* operation) {
    if (!valid()) {
        return OsErrorFromCode(m_openError, operation, {});
    }
    ::iconv(m_cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    std::string output(input.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(input.data());  // iconv's signature; the input is not written
    std::size_t inLeft = input.size();
    std::size_t used = 0;
    while (true) {
        char* out = output.data() + used;
        std::size_t outLeft = output.size() - used;
        const std::size_t result = ::iconv(m_cd, inLeft > 0 ? &in : nullptr, &inLeft, &out, &outLeft);
        used = output.size() - outLeft;
        if (result != static_cast<std::size_t>(-1)) {
            if (inLeft == 0) {
                break;
            }
            continue;
        }
        if (errno == E2BIG) {
            output.resize(output.size() * 2);
            continue;
        }
        if (errno == EINVAL) {
            return OsErrorFromCode(EILSEQ, operation, {});
        }
        return LastOsError(operation, {});
    }
    output.resize(used);
    return output;
}

Converter& ConverterToShiftJis() {
    thread_local Converter converter(kShiftJis, kUtf8);
    return converter;
}

Converter& ConverterToUtf8() {
    thread_local Converter converter(kUtf8, kShiftJis);
    return converter;
}

}  // namespace

Result<std::string> Utf8ToShiftJis(std::string_view utf8) {
    constexpr const char* kOperation = "encode as Shift-JIS";
    auto encoded = ConverterToShiftJis().Convert(utf8, kOperation);
    if (!encoded) {
        return encoded;
    }
    // glibc's CP932 quietly maps some characters to look-alikes (YEN SIGN to a
    // backslash, WAVE DASH to FULLWIDTH TILDE). Only an exact round trip counts
    // as expressible, as with WC_NO_BEST_FIT_CHARS on Windows.
    auto decoded = ConverterToUtf8().Convert(encoded.value(), kOperation);
    if (!decoded || decoded.value() != utf8) {
        return OsErrorFromCode(EILSEQ, kOperation, {});
    }
    return encoded;
}

Result<std::string> ShiftJisToUtf8(std::string_view shiftJis) {
    return ConverterToUtf8().Convert(shiftJis, "decode Shift-JIS");
}

}  // namespace harukopier::platform
