// The one instance of fmt's formatting core that a clang build calls (see
// fmt_extern_templates.hpp, which every file includes first, this one too); empty for a GCC
// build, which calls the library's.
#if defined(BRAWL_FMT_OWN_INSTANCE)
FMT_BEGIN_NAMESPACE
namespace detail {
template void vformat_to<char>(buffer<char>&, basic_string_view<char>,
                               basic_format_args<FMT_BUFFER_CONTEXT(type_identity_t<char>)>,
                               locale_ref);
}  // namespace detail
FMT_END_NAMESPACE
#endif
