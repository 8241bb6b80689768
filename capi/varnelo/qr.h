/**
 * @file qr.h
 * @brief The QR library's C interface, for host programs in any language.
 *
 * Link with libvarnelo_qr.so (Linux) or varnelo_qr.dll and its import
 * library (Windows). Only the functions declared here are exported; nothing
 * of C++ crosses this interface. Every function that can fail returns an
 * error code (VARNELO_QR_OK, 0, on success) and writes its results only when
 * it succeeds. Text is UTF-8. The header is usable from C89.
 *
 * Buffers are filled with the two-call pattern: call once with a NULL buffer
 * (or one too small) to learn the length needed, then again with a buffer of
 * at least that many bytes.
 */
#ifndef VARNELO_QR_H
#define VARNELO_QR_H

#include <stddef.h>

/**
 * @def VARNELO_QR_EXPORT
 * Marks the library's functions: exported from varnelo_qr.dll when the
 * library itself is built (VARNELO_QR_BUILDING), imported by its callers;
 * visible in libvarnelo_qr.so.
 */
#if defined(_WIN32)
#if defined(VARNELO_QR_BUILDING)
#define VARNELO_QR_EXPORT __declspec(dllexport)
#else
#define VARNELO_QR_EXPORT __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define VARNELO_QR_EXPORT __attribute__((visibility("default")))
#else
#define VARNELO_QR_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/** @name Error codes
 *  What every fallible function returns; varnelo_qr_error_message() gives
 *  each one's text.
 *  @{ */
/** Success. */
#define VARNELO_QR_OK 0
/** A pointer argument that must be given was NULL. */
#define VARNELO_QR_ERROR_NULL_ARGUMENT 1
/** The data does not fit in a symbol within the allowed versions at the level. */
#define VARNELO_QR_ERROR_DATA_TOO_LONG 2
/** An option was out of its range, or options->struct_size is not one this library knows. */
#define VARNELO_QR_ERROR_BAD_OPTION 3
/** The caller's buffer is too small; the length needed was stored. */
#define VARNELO_QR_ERROR_BUFFER_TOO_SMALL 4
/** Memory could not be allocated. */
#define VARNELO_QR_ERROR_OUT_OF_MEMORY 5
/** An argument other than a pointer or an option was out of range (a length, a format). */
#define VARNELO_QR_ERROR_BAD_ARGUMENT 6
/** An unexpected failure inside the library. */
#define VARNELO_QR_ERROR_INTERNAL 7
/**
 * A segment given to varnelo_qr_encode_segments() holds a byte its mode cannot
 * carry, has an unknown mode, or is a Kanji segment of odd length.
 */
#define VARNELO_QR_ERROR_BAD_SEGMENT 8
/** @} */

/** @name Error-correction levels (varnelo_qr_options::level)
 *  @{ */
#define VARNELO_QR_LEVEL_L 1 /**< about 7 % of the codewords can be restored */
#define VARNELO_QR_LEVEL_M 2 /**< about 15 % (the default) */
#define VARNELO_QR_LEVEL_Q 3 /**< about 25 % */
#define VARNELO_QR_LEVEL_H 4 /**< about 30 % */
/** @} */

/** varnelo_qr_options::mask: the pattern the standard's penalty rules score lowest. */
#define VARNELO_QR_MASK_AUTO (-1)

/** @name Segment modes (varnelo_qr_segment::mode)
 *  The values are the mode indicators of the QR standard.
 *  @{ */
#define VARNELO_QR_MODE_NUMERIC 1      /**< digits '0'..'9' */
#define VARNELO_QR_MODE_ALPHANUMERIC 2 /**< 0-9, A-Z (upper case), space and $%*+-./: */
#define VARNELO_QR_MODE_BYTE 4         /**< any byte */
/** Shift JIS pairs: first byte 0x81..0x9F or 0xE0..0xEB, second 0x40..0xFF (0x40..0xBF after 0xEB)
 */
#define VARNELO_QR_MODE_KANJI 8
/** @} */

/** @name Export formats (varnelo_qr_export())
 *  @{ */
#define VARNELO_QR_FORMAT_SVG 0        /**< SVG drawing */
#define VARNELO_QR_FORMAT_EPS 1        /**< Encapsulated PostScript */
#define VARNELO_QR_FORMAT_POSTSCRIPT 2 /**< PostScript */
#define VARNELO_QR_FORMAT_UTF8 3 /**< UTF-8 half blocks, two module rows a line, LF line ends */
/** @} */

/** Largest margin, in modules, varnelo_qr_export() accepts. */
#define VARNELO_QR_MAX_MARGIN 100

/** An encoded symbol: immutable, owned by the caller, freed with varnelo_qr_symbol_free(). */
typedef struct varnelo_qr_symbol varnelo_qr_symbol;

/**
 * Options of an encode. Fill one with varnelo_qr_options_init() and change
 * the fields wanted: the init function sets struct_size, by which a later
 * library knows which fields a caller has.
 */
typedef struct varnelo_qr_options {
  /** sizeof(varnelo_qr_options) as the caller compiled it; set by varnelo_qr_options_init(). */
  size_t struct_size;
  /** Error-correction level, VARNELO_QR_LEVEL_L..VARNELO_QR_LEVEL_H (1..4); default M. */
  int level;
  /** Mask pattern 0..7, or VARNELO_QR_MASK_AUTO (-1); default 0. */
  int mask;
  /** Smallest version allowed, 1..40; default 1. */
  int min_version;
  /** Largest version allowed, min_version..40; default 40. */
  int max_version;
  /** Nonzero: raise the level as far as the symbol's version allows; default 0. */
  int boost_level;
  /** Nonzero: Kanji mode may be used (the data must be Shift JIS); default 0. */
  int allow_kanji;
} varnelo_qr_options;

/**
 * Sets every field of @p options to its default (the defaults of qrgen:
 * level M, mask 0, versions 1..40, no boost, no Kanji) and struct_size to
 * sizeof(varnelo_qr_options). Does nothing when @p options is NULL.
 */
VARNELO_QR_EXPORT void varnelo_qr_options_init(varnelo_qr_options* options);

/**
 * Encodes a zero-terminated UTF-8 text (its bytes, in byte, numeric and
 * alphanumeric segments) in the smallest allowed version.
 * @param utf8 the text; must not be NULL; the empty text is allowed.
 * @param options NULL for the defaults, else initialised by varnelo_qr_options_init().
 * @param out receives a new symbol the caller frees with varnelo_qr_symbol_free();
 *        left untouched on failure; must not be NULL.
 * @return VARNELO_QR_OK; VARNELO_QR_ERROR_NULL_ARGUMENT; VARNELO_QR_ERROR_BAD_OPTION;
 *         VARNELO_QR_ERROR_DATA_TOO_LONG; VARNELO_QR_ERROR_OUT_OF_MEMORY.
 */
VARNELO_QR_EXPORT int varnelo_qr_encode_text(const char* utf8, const varnelo_qr_options* options,
                                             varnelo_qr_symbol** out);

/**
 * Encodes @p length bytes at @p data, as varnelo_qr_encode_text() does.
 * @param data the bytes; may be NULL only when @p length is 0.
 * @param length number of bytes, 0..2953 (more never fits: VARNELO_QR_ERROR_DATA_TOO_LONG).
 * @param options NULL for the defaults, else initialised by varnelo_qr_options_init().
 * @param out receives the new symbol; untouched on failure; must not be NULL.
 * @return as varnelo_qr_encode_text().
 */
VARNELO_QR_EXPORT int varnelo_qr_encode_bytes(const void* data, size_t length,
                                              const varnelo_qr_options* options,
                                              varnelo_qr_symbol** out);

/**
 * One segment of varnelo_qr_encode_segments(): a mode and the bytes of its
 * characters (for Kanji, two bytes a character). The bytes stay the
 * caller's; the library reads them during the call only.
 */
typedef struct varnelo_qr_segment {
  /** One of the VARNELO_QR_MODE_ values. */
  int mode;
  /** The segment's bytes; may be NULL only when @p length is 0. */
  const void* data;
  /** Number of bytes at @p data; 0 is allowed (an empty segment). */
  size_t length;
} varnelo_qr_segment;

/**
 * Encodes segments the caller built, in their order and each in its own
 * mode, in the smallest allowed version; options->allow_kanji is not read.
 * @param segments @p count segments; may be NULL only when @p count is 0 (a
 *        symbol with no data).
 * @param count number of segments; more than 1970 never fit
 *        (VARNELO_QR_ERROR_DATA_TOO_LONG, nothing read).
 * @param options NULL for the defaults, else initialised by varnelo_qr_options_init().
 * @param out receives a new symbol the caller frees with varnelo_qr_symbol_free();
 *        left untouched on failure; must not be NULL.
 * @return VARNELO_QR_OK; VARNELO_QR_ERROR_NULL_ARGUMENT (also for a segment with
 *         NULL data and a nonzero length); VARNELO_QR_ERROR_BAD_OPTION;
 *         VARNELO_QR_ERROR_BAD_SEGMENT; VARNELO_QR_ERROR_DATA_TOO_LONG;
 *         VARNELO_QR_ERROR_OUT_OF_MEMORY.
 */
VARNELO_QR_EXPORT int varnelo_qr_encode_segments(const varnelo_qr_segment* segments, size_t count,
                                                 const varnelo_qr_options* options,
                                                 varnelo_qr_symbol** out);

/**
 * The largest number of bytes a symbol of @p version at @p level holds in
 * byte mode, or -1 when either is out of range (version 1..40, level 1..4).
 */
VARNELO_QR_EXPORT int varnelo_qr_byte_capacity(int version, int level);

/** Modules per side, 21..177; 0 for NULL. */
VARNELO_QR_EXPORT int varnelo_qr_symbol_size(const varnelo_qr_symbol* symbol);

/**
 * The module at column @p x, row @p y (0-based, from the top left, no margin):
 * 1 dark, 0 light; 0 outside the symbol and for NULL.
 */
VARNELO_QR_EXPORT int varnelo_qr_symbol_module(const varnelo_qr_symbol* symbol, int x, int y);

/** The version, 1..40; 0 for NULL. */
VARNELO_QR_EXPORT int varnelo_qr_symbol_version(const varnelo_qr_symbol* symbol);

/** The error-correction level, 1..4 (after any boost); 0 for NULL. */
VARNELO_QR_EXPORT int varnelo_qr_symbol_level(const varnelo_qr_symbol* symbol);

/** The mask pattern, 0..7; -1 for NULL. */
VARNELO_QR_EXPORT int varnelo_qr_symbol_mask(const varnelo_qr_symbol* symbol);

/** Frees a symbol; NULL is allowed and does nothing. */
VARNELO_QR_EXPORT void varnelo_qr_symbol_free(varnelo_qr_symbol* symbol);

/**
 * Writes the symbol as a document of @p format with a light border of
 * @p margin modules on every side. The output is not zero-terminated.
 * @param symbol the symbol; must not be NULL.
 * @param format one of the VARNELO_QR_FORMAT_ values.
 * @param margin 0..VARNELO_QR_MAX_MARGIN modules.
 * @param buffer where the document goes; may be NULL when @p capacity is 0.
 * @param capacity bytes available at @p buffer.
 * @param length receives the document's length in bytes, also when the
 *        buffer is too small; must not be NULL.
 * @return VARNELO_QR_OK; VARNELO_QR_ERROR_BUFFER_TOO_SMALL (nothing written,
 *         *length set); VARNELO_QR_ERROR_NULL_ARGUMENT; VARNELO_QR_ERROR_BAD_ARGUMENT
 *         (format or margin out of range); VARNELO_QR_ERROR_OUT_OF_MEMORY.
 */
VARNELO_QR_EXPORT int varnelo_qr_export(const varnelo_qr_symbol* symbol, int format, int margin,
                                        char* buffer, size_t capacity, size_t* length);

/** @name Payload builders
 *  Each writes the text of a payload, zero-terminated, into @p buffer with
 *  the two-call pattern: @p length (must not be NULL) receives the bytes
 *  needed including the terminator; VARNELO_QR_ERROR_BUFFER_TOO_SMALL leaves
 *  the buffer untouched. String arguments are UTF-8 and must not be NULL
 *  (VARNELO_QR_ERROR_NULL_ARGUMENT).
 *  @{ */
/** Wi-Fi network: @p security 0 open, 1 WEP, 2 WPA; @p hidden nonzero for a hidden network. */
VARNELO_QR_EXPORT int varnelo_qr_payload_wifi(const char* ssid, int security, const char* password,
                                              int hidden, char* buffer, size_t capacity,
                                              size_t* length);
/** "mailto:" with the address percent-encoded. */
VARNELO_QR_EXPORT int varnelo_qr_payload_mailto(const char* address, char* buffer, size_t capacity,
                                                size_t* length);
/** "tel:" and the number. */
VARNELO_QR_EXPORT int varnelo_qr_payload_tel(const char* number, char* buffer, size_t capacity,
                                             size_t* length);
/** "geo:" latitude, longitude (decimal degrees as text). */
VARNELO_QR_EXPORT int varnelo_qr_payload_geo(const char* latitude, const char* longitude,
                                             char* buffer, size_t capacity, size_t* length);
/** @} */

#if defined(_WIN32) || defined(VARNELO_QR_DOXYGEN)
/** @name Window binding (Windows only)
 *  A code painted inside a window of the host program: the library subclasses
 *  the window and paints the code on every WM_PAINT until the binding is
 *  detached or the window is destroyed. Call these on the thread that owns
 *  the window. Only varnelo_qr.dll has them.
 *  @{ */

/** varnelo_qr_display_options::fill_colour: leave the area around the code as the window erased it.
 */
#define VARNELO_QR_NO_FILL 0xFFFFFFFFUL

/** @name Display modes (varnelo_qr_display_options::mode)
 *  Where the code square goes in the window's client area.
 *  @{ */
#define VARNELO_QR_DISPLAY_FIT 0          /**< the largest square the client area holds, centred */
#define VARNELO_QR_DISPLAY_STRETCH 1      /**< stretched over the whole client area */
#define VARNELO_QR_DISPLAY_CENTRE 2       /**< display_size square, centred */
#define VARNELO_QR_DISPLAY_TOP_LEFT 3     /**< display_size square at the top left */
#define VARNELO_QR_DISPLAY_TOP 4          /**< at the top, centred across */
#define VARNELO_QR_DISPLAY_TOP_RIGHT 5    /**< at the top right */
#define VARNELO_QR_DISPLAY_RIGHT 6        /**< at the right, centred down */
#define VARNELO_QR_DISPLAY_BOTTOM_RIGHT 7 /**< at the bottom right */
#define VARNELO_QR_DISPLAY_BOTTOM 8       /**< at the bottom, centred across */
#define VARNELO_QR_DISPLAY_BOTTOM_LEFT 9  /**< at the bottom left */
#define VARNELO_QR_DISPLAY_LEFT 10        /**< at the left, centred down */
/** @} */

/**
 * How a bound window shows its code. Fill one with
 * varnelo_qr_display_options_init() and change the fields wanted.
 */
typedef struct varnelo_qr_display_options {
  /** sizeof(varnelo_qr_display_options) as the caller compiled it; set by the init function. */
  size_t struct_size;
  /** One of the VARNELO_QR_DISPLAY_ modes, 0..10; default VARNELO_QR_DISPLAY_FIT. */
  int mode;
  /**
   * Side of the code square in pixels, 0..; 0 (the default) is the code's own
   * size at one pixel a module in modes 2..10. Modes 0 and 1 use it only
   * with a background, scaled with it.
   */
  int display_size;
  /** Light border around the symbol, in modules, 0..VARNELO_QR_MAX_MARGIN; default 4. */
  int margin;
  /** Colour of the dark modules, 0x00BBGGRR; default 0x000000 (black). */
  unsigned long dark_colour;
  /** Colour of the light modules and the border, 0x00BBGGRR; default 0xFFFFFF (white). */
  unsigned long light_colour;
  /** Colour of the client area around the code, 0x00BBGGRR or VARNELO_QR_NO_FILL; default white. */
  unsigned long fill_colour;
  /**
   * A picture behind the code, in any format Windows decodes (BMP, PNG,
   * JPEG, GIF, ...), or NULL (the default) for none. The library copies it
   * during the call; a picture that does not decode is left out.
   */
  const void* background;
  /** Bytes at @p background; 0 when there is none. */
  size_t background_length;
  /**
   * Size the picture is stretched to in pixels, 0..; 0 keeps that dimension
   * of the picture (both default 0).
   */
  int background_width;
  /** See @p background_width. */
  int background_height;
  /** Shift of the code from the centre of the background, in pixels; default 0. */
  int offset_x;
  /** See @p offset_x. */
  int offset_y;
  /** Nonzero: light cells speckled around the code on the background; default 0. */
  int speckle;
} varnelo_qr_display_options;

/** A code bound to a host's window; made by varnelo_qr_window_attach(), ended by
 * varnelo_qr_window_detach(). */
typedef struct varnelo_qr_window_code varnelo_qr_window_code;

/**
 * Sets every field of @p options to its default and struct_size to
 * sizeof(varnelo_qr_display_options). Does nothing when @p options is NULL.
 */
VARNELO_QR_EXPORT void varnelo_qr_display_options_init(varnelo_qr_display_options* options);

/**
 * Encodes a UTF-8 text as varnelo_qr_encode_text() does and paints the symbol
 * in @p window from now on. The window is repainted at once. Attaching to a
 * window that shows a code already replaces that code (the earlier handle
 * then detaches nothing, but must still be freed with
 * varnelo_qr_window_detach()).
 * @param window the host's window (an HWND), a window of the calling process.
 * @param utf8 the text; must not be NULL.
 * @param options NULL for the defaults, else initialised by varnelo_qr_options_init().
 * @param display NULL for the defaults, else initialised by varnelo_qr_display_options_init().
 * @param out receives the binding, which the caller ends with
 *        varnelo_qr_window_detach(); untouched on failure; must not be NULL.
 * @return VARNELO_QR_OK; VARNELO_QR_ERROR_NULL_ARGUMENT; VARNELO_QR_ERROR_BAD_ARGUMENT
 *         (@p window is no window of this process; the window is left as it
 *         was); VARNELO_QR_ERROR_BAD_OPTION (also a display option out of
 *         range); VARNELO_QR_ERROR_DATA_TOO_LONG; VARNELO_QR_ERROR_OUT_OF_MEMORY;
 *         VARNELO_QR_ERROR_INTERNAL (a drawing resource could not be made).
 */
VARNELO_QR_EXPORT int varnelo_qr_window_attach(void* window, const char* utf8,
                                               const varnelo_qr_options* options,
                                               const varnelo_qr_display_options* display,
                                               varnelo_qr_window_code** out);

/**
 * Ends a binding: the window paints itself again (it is repainted at once)
 * and @p code is freed. A window destroyed in the meantime, or taken over by
 * a later attach, is left alone. NULL is allowed and does nothing.
 */
VARNELO_QR_EXPORT void varnelo_qr_window_detach(varnelo_qr_window_code* code);
/** @} */
#endif /* _WIN32 */

/**
 * A static English text for an error code; an unknown code gets a text
 * saying so. Never NULL; the caller does not free it.
 */
VARNELO_QR_EXPORT const char* varnelo_qr_error_message(int code);

/** The library's version, "major.minor.patch"; static, never NULL. */
VARNELO_QR_EXPORT const char* varnelo_qr_version_string(void);

#ifdef __cplusplus
}
#endif

#endif /* VARNELO_QR_H */
