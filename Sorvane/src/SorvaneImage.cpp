#include "SorvaneImage.h"

#include "file/AtomicFile.h"

#include <cstdio>

namespace sorvane {

int WriteImage(const std::string& path, const std::vector<unsigned char>& bytes)
{
    return CAtomicFile::WriteWhole(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                   CAtomicFile::modePrivate);
}

ImageFile ReadImage(const std::string& path, bool unit)
{
    ImageFile image;
    std::FILE* f = std::fopen(path.c_str(), "rbe");
    if (f == nullptr) {
        image.error = errno;
        return image;
    }
    const long need = unit ? s_UnitImage : s_ControllerImage;
    long length = -1;
    if (std::fseek(f, 0, SEEK_END) == 0)
        length = std::ftell(f);
    image.length = length;
    if (length != need || std::fseek(f, 0, SEEK_SET) != 0) {
        image.result = ImageFile::badLength;
        std::fclose(f);
        return image;
    }
    image.bytes.resize(static_cast<size_t>(need));
    if (std::fread(image.bytes.data(), 1, image.bytes.size(), f) != image.bytes.size()) {
        image.result = ImageFile::cannotRead;
        image.error = std::ferror(f) ? errno : 0;
        image.bytes.clear();
    } else {
        image.result = ImageFile::ok;
    }
    std::fclose(f);
    return image;
}

}  // namespace sorvane
