// printf-style formatting onto an output stream. Integers are formatted here;
// reals go through the runtime library one conversion at a time. Length letters
// follow the 64-bit ABI: no letter reads an int, l a long, and %P a pointer.
#include "appUtil/appLog.h"
#include "appUtil/sioGeneral.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

#define STACK_SIZE 509

namespace
{
// A precision of -1 means that none was given, which differs from 0: for integers 0 allows an
// empty number, and for strings an empty text.
struct Spec
{
    bool left = false, plus = false, space = false, alt = false, zero = false;
    int width = 0;
    int precision = -1;
    char length = 0; // 0, 'h', 'l', 'L'
};

// Gathers the result of one call. After a failed write the output goes on and count still rises;
// lost makes the whole call return -1 at the end.
struct Out
{
    SioOutputStream* sos;
    int count = 0;
    bool lost = false;
    void put(int c)
    {
        if (sioOutputPutCharacter(c, sos))
            lost = true;
        count++;
    }
    // A piece without padding goes to the stream's buffer in one copy.
    void write(const char* bytes, int n)
    {
        if (n > 0 && sioOutputWriteBytes(sos, reinterpret_cast<const unsigned char*>(bytes), n) != n)
            lost = true;
        count += n;
    }
    // A negative n writes nothing, so callers pass width minus length without checking it.
    void pad(int c, int n)
    {
        while (n-- > 0)
            put(c);
    }
};

// Collects the digits in reverse in work, measures the whole text, and then writes fill, sign,
// prefix and digits in the order that the flags ask for.
void formatInteger(Out& out, const Spec& spec, unsigned long magnitude, bool negative, int base,
                   const char* digitSet, const char* prefix, bool signAllowed)
{
    // Large enough for the capped precision of 509 digits and the extra octal 0; the digits of a
    // 64-bit value take far less.
    char work[512];
    int n = 0;
    int precision = spec.precision;
    if (precision > STACK_SIZE)
    {
        APP_LOG(precision, STACK_SIZE);
        precision = STACK_SIZE;
    }
    unsigned long v = magnitude;
    while (v > 0)
    {
        work[n++] = digitSet[v % base];
        v /= base;
    }
    // Without a precision, zero still prints one digit. With precision 0 it prints none, unless
    // the octal form below adds its 0.
    int minDigits = precision < 0 ? 1 : precision;
    while (n < minDigits)
        work[n++] = '0';
    // An octal alternate form puts a 0 in front only when the digits lack one.
    if (base == 8 && spec.alt && (n == 0 || work[n - 1] != '0'))
        work[n++] = '0';
    const char* sign = "";
    if (negative)
        sign = "-";
    else if (spec.plus)
        sign = "+";
    else if (spec.space && signAllowed)
        sign = " ";
    int textLength = n + static_cast<int>(strlen(prefix) + strlen(sign));
    // Zeros go between sign and digits, spaces go outside: %05d of -42 has a fill of 2 and gives
    // -0042. A precision switches zero filling off, so %08.3d of 7 gives five spaces and 007.
    int fill = spec.width - textLength;
    if (!spec.left && !(spec.zero && spec.precision < 0))
        out.pad(' ', fill);
    for (const char* p = sign; *p; p++)
        out.put(*p);
    for (const char* p = prefix; *p; p++)
        out.put(*p);
    if (!spec.left && spec.zero && spec.precision < 0)
        out.pad('0', fill);
    while (n > 0)
        out.put(work[--n]);
    if (spec.left)
        out.pad(' ', fill);
}

// Works by length, not by a closing zero, so %c can also print a zero byte.
void putText(Out& out, const Spec& spec, const char* s, int length)
{
    int fill = spec.width - length;
    if (!spec.left)
        out.pad(' ', fill);
    out.write(s, length);
    if (spec.left)
        out.pad(' ', fill);
}
} // namespace

int sioOutputVPrintf(SioOutputStream* sos, const char* format, va_list apIn)
{
    // The arguments are taken from a copy, which every way out of this function has to end with
    // va_end.
    va_list ap;
    va_copy(ap, apIn);
    Out out{sos};
    const char* f = format;
    while (*f)
    {
        if (*f != '%')
        {
            const char* end = f + 1;
            while (*end && *end != '%')
                end++;
            out.write(f, static_cast<int>(end - f));
            f = end;
            continue;
        }
        // A plain %d, most of what the PostScript writer prints (coordinates),
        // goes without the general conversion.
        if (f[1] == 'd')
        {
            int n = sioOutputPutInteger(va_arg(ap, int), sos);
            if (n < 0)
                out.lost = true;
            else
                out.count += n;
            f += 2;
            continue;
        }
        // Remembers the % sign, so that the whole conversion can be copied to the output or passed
        // to snprintf later.
        const char* past = f;
        if (!f[1])
        {
            out.put('%');
            break;
        }
        f++;
        Spec spec;
        for (;; f++)
        {
            if (*f == '-')
                spec.left = true;
            else if (*f == '+')
                spec.plus = true;
            else if (*f == ' ')
                spec.space = true;
            else if (*f == '#')
                spec.alt = true;
            else if (*f == '0')
                spec.zero = true;
            else
                break;
        }
        bool starUsed = false;
        if (*f == '*')
        {
            spec.width = va_arg(ap, int);
            if (spec.width < 0)
                spec.width = 0;
            starUsed = true;
            f++;
        }
        else
        {
            while (isdigit(static_cast<unsigned char>(*f)))
            {
                // Further digits are skipped once the value reaches 100000, which keeps it from
                // overflowing: 1234567 is read as 123456.
                if (spec.width < 100000)
                    spec.width = 10 * spec.width + (*f - '0');
                f++;
            }
        }
        if (*f == '.')
        {
            f++;
            spec.precision = 0;
            if (*f == '*')
            {
                // A negative precision from the arguments counts as none given.
                spec.precision = va_arg(ap, int);
                if (spec.precision < 0)
                    spec.precision = -1;
                starUsed = true;
                f++;
            }
            else
            {
                while (isdigit(static_cast<unsigned char>(*f)))
                {
                    if (spec.precision < 100000)
                        spec.precision = 10 * spec.precision + (*f - '0');
                    f++;
                }
            }
        }
        if (*f == 'h' || *f == 'l' || *f == 'L')
            spec.length = *f++;
        char conversion = *f;
        if (!conversion)
        {
            // An unfinished conversion at the end of the format is copied.
            for (const char* p = past; *p; p++)
                out.put(static_cast<unsigned char>(*p));
            break;
        }
        f++;
        switch (conversion)
        {
        case 'd':
        case 'i':
        {
            long v = spec.length == 'l' ? va_arg(ap, long) : va_arg(ap, int);
            // Negating in unsigned arithmetic also works for the smallest long, whose magnitude
            // does not fit a long.
            unsigned long m = v < 0 ? 0ul - static_cast<unsigned long>(v) : v;
            formatInteger(out, spec, m, v < 0, 10, "0123456789", "", true);
            break;
        }
        case 'u':
        case 'o':
        case 'x':
        case 'X':
        {
            unsigned long v =
                spec.length == 'l' ? va_arg(ap, unsigned long) : va_arg(ap, unsigned int);
            const char* prefix = "";
            // Zero gets no prefix: %#x prints 255 as 0xff but 0 as 0.
            if (spec.alt && v != 0 && conversion == 'x')
                prefix = "0x";
            if (spec.alt && v != 0 && conversion == 'X')
                prefix = "0X";
            int base = conversion == 'u' ? 10 : conversion == 'o' ? 8 : 16;
            formatInteger(out, spec, v, false, base,
                          conversion == 'X' ? "0123456789ABCDEF" : "0123456789abcdef", prefix,
                          false);
            break;
        }
        case 'P':
        {
            uintptr_t v = reinterpret_cast<uintptr_t>(va_arg(ap, void*));
            formatInteger(out, spec, v, false, 16, "0123456789abcdef", "0x", false);
            break;
        }
        case 'c':
        {
            char c = static_cast<char>(va_arg(ap, int));
            putText(out, spec, &c, 1);
            break;
        }
        case 's':
        {
            const char* s = va_arg(ap, const char*);
            if (!s)
                s = "(null)";
            // The length is measured before the precision cuts it, so the string needs its closing
            // zero even with a precision.
            int length = static_cast<int>(strlen(s));
            if (spec.precision >= 0 && spec.precision < length)
                length = spec.precision;
            putText(out, spec, s, length);
            break;
        }
        case 'e':
        case 'E':
        case 'f':
        case 'g':
        case 'G':
        {
            double v = va_arg(ap, double);
            int minWidth = spec.width;
            int precision = spec.precision;
            long pastFormat = f - past;
            // Only the value itself is handed to snprintf, so a * left in the conversion would
            // have no argument there. The limits keep the conversion within conv. What was written
            // before the refusal stays in the stream.
            if (starUsed || minWidth > STACK_SIZE || precision > STACK_SIZE ||
                pastFormat > STACK_SIZE)
            {
                if (minWidth > STACK_SIZE)
                    APP_LOG(minWidth, STACK_SIZE);
                else if (precision > STACK_SIZE)
                    APP_LOG(precision, STACK_SIZE);
                else
                    APP_LOG(pastFormat, STACK_SIZE);
                int res = -1;
                APP_LOG(res);
                va_end(ap);
                return -1;
            }
            char conv[STACK_SIZE + 3];
            size_t len = 0;
            // The argument was read as a double, so the length letters are left out; with an L,
            // snprintf would expect a long double.
            for (const char* p = past; p < f; p++)
                if (*p != 'l' && *p != 'L' && *p != 'h')
                    conv[len++] = *p;
            conv[len] = 0;
            char text[2 * STACK_SIZE + 400];
            int n = snprintf(text, sizeof text, conv, v);
            if (n < 0)
                n = 0;
            // snprintf returns the length that the full text would have had, so it is brought down
            // to what text really holds.
            if (n >= static_cast<int>(sizeof text))
                n = sizeof text - 1;
            for (int i = 0; i < n; i++)
                out.put(static_cast<unsigned char>(text[i]));
            break;
        }
        // Stores the number of characters so far, in the integer type that the length letter
        // names, and prints nothing.
        case 'n':
            if (spec.length == 'h')
                *va_arg(ap, short*) = static_cast<short>(out.count);
            else if (spec.length == 'l')
                *va_arg(ap, long*) = out.count;
            else
                *va_arg(ap, int*) = out.count;
            break;
        case '%':
            if (f - past > 2)
            {
                const char* format = past;
                long past = f - format;
                APP_LOG(format, past);
            }
            putText(out, spec, "%", 1);
            break;
        // An unknown conversion is copied as it stands and takes no argument.
        default:
            APP_LOG_CHAR(conversion);
            for (const char* p = past; p < f; p++)
                out.put(static_cast<unsigned char>(*p));
            break;
        }
    }
    // A failed write shows only here, after the whole format has been handled.
    va_end(ap);
    if (out.lost)
        return -1;
    return out.count;
}

int sioOutputPrintf(SioOutputStream* sos, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    int n = sioOutputVPrintf(sos, format, ap);
    va_end(ap);
    return n;
}
