#pragma once
// What the JPEG coders of this folder share with libjpeg. The library reports
// a fault by calling error_exit, which must not return: it jumps back to the
// setjmp(errors.jump) of the call that met it, the library's text kept in
// `message`; warnings are dropped.
#include <QtGlobal>

#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE

#include <jpeglib.h>

namespace imaging
{

struct JpegErrors {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Sets `errors` up as the error manager that a coder's `err` points to.
inline jpeg_error_mgr *useJpegErrors(JpegErrors &errors)
{
    jpeg_std_error(&errors.pub);
    errors.pub.error_exit = [](j_common_ptr cinfo) {
        auto *own = reinterpret_cast<JpegErrors *>(cinfo->err);
        (*cinfo->err->format_message)(cinfo, own->message);
        std::longjmp(own->jump, 1);
    };
    errors.pub.emit_message = [](j_common_ptr, int) {};
    return &errors.pub;
}

// The byte order of QImage::Format_RGB32 rows (0xffRRGGBB words).
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr J_COLOR_SPACE kRgb32ColorSpace = JCS_EXT_BGRX;
#else
constexpr J_COLOR_SPACE kRgb32ColorSpace = JCS_EXT_XRGB;
#endif

} // namespace imaging
