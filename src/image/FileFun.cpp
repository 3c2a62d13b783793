#include "image/FileFun.h"

FileFun::FileFun(ImageBuffer &image, const ChipParams &chip, WindowServices &windows)
    : m_image(image), m_chip(chip), m_windows(windows)
{
}
