/* The FreeType modules the web build keeps: the game's fonts are TrueType (Noto Sans and its
 * Devanagari and symbol faces), drawn anti-aliased, hinted by their own instructions or by the
 * auto-hinter. The other font formats' drivers, the monochrome, SDF and SVG renderers and the
 * compressed-font readers are left out of the module, and so are the PostScript glyph names
 * (with their table of Adobe's names, 55 KB of the module): the game never asks a glyph's name.
 * Replaces FreeType's include/freetype/config/ftmodule.h in the web build (src/web/deps.sh). */
FT_USE_MODULE(FT_Module_Class, autofit_module_class)
FT_USE_MODULE(FT_Driver_ClassRec, tt_driver_class)
FT_USE_MODULE(FT_Module_Class, sfnt_module_class)
FT_USE_MODULE(FT_Renderer_Class, ft_smooth_renderer_class)
