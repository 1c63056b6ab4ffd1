// GUI programs: the toolkit's libraries keep caches (fonts, themes, type registrations) for the
// life of the process and never free them; the leak checker is told to look past them.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libpango\n"
           "leak:libgtk-3.so\n"
           "leak:libgdk-3.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\n"
           "leak:libgio-2.0.so\n"
           "leak:libcairo.so\n"
           "leak:libharfbuzz\n"
           "leak:libfreetype\n"
           "leak:libdbus\n"
           "leak:libatk\n"
           "leak:libX11.so\n"
           "leak:libgdk_pixbuf\n"
           // The editing component keeps one object of its own for the process once text is deleted.
           "leak:libwx_gtk3u_stc\n";
}
