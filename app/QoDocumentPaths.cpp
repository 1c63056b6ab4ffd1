/*
 * Swaps the extension in a path's text by index arithmetic alone, without looking at the disk.
 */
#include "app/QoDocumentPaths.h"

#include <string_view>

QoString ReplaceSuffix(const QoString& path, const QoString& suffix)
{
    const std::u16string_view text = path.View();
    const size_t separator = text.find_last_of(u"/\\");
    const size_t nameStart = separator == std::u16string_view::npos ? 0 : separator + 1;
    const size_t dot = text.rfind(u'.');
    // For "dir/x.rdf" the dot is at 5 and the name starts at 4, so ".nt" gives "dir/x.nt"; in
    // "a.b/c" the dot at 1 lies before the name at 4.
    if (dot == std::u16string_view::npos || dot <= nameStart)
        return path;
    return QoString(QoString(text.data(), static_cast<long long>(dot)) + suffix);
}
