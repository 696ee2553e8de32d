// Image files: the writers behind VTRGBImage::Save (binary PPM, SGI RGB,
// TIFF, BMP, GIF87a, EPS), the file tests behind VTRGBImage::GetFileFormat
// and the SGI RGB reader behind VTRGBImage::Load.
//
// The writers take pixels in the image layout (rows bottom row first, tightly
// packed, R, G, B per pixel; the EPS writer also takes the bytes per pixel),
// the size (width, height) and the path, write one file and return true on
// success; they record nothing in an error holder (allocation failures go to
// the engine's allocation-error log). A partly written file stays on disk.
//
// Sizes are 16-bit fields in SGI and GIF files: larger pictures are refused
// there. The readers trust no size in a file: what does not fit the file is
// refused.
#pragma once

#include "VTODefs.h"
#include "VTOString.h"

class VTRGBImage;

bool VTImageSaveRGBDataToPPM(const VTubyte* pixels, const int size[2], const VTString& path);
bool VTImageSaveRGBDataToSGIRGB(const VTubyte* pixels, const int size[2], const VTString& path);
bool VTImageSaveRGBDataToTIFF(const VTubyte* pixels, const int size[2], const VTString& path);
bool VTImageSaveRGBDataToBMP(const VTubyte* pixels, const int size[2], const VTString& path);
// GIF87a on the fixed 3-3-2 palette, gamma corrected and dithered
// (VTOImageGIF.cpp).
bool VTImageSaveRGBDataToGIF(const VTubyte* pixels, const int size[2], const VTString& path);
// Three colour components whatever the bytes per pixel (at least 3): a fourth
// byte is not written.
bool VTImageSaveRGBDataToEPS(const VTubyte* pixels, const int size[2], const VTString& path, int bytesPerPixel);

// Whether the file is a BMP (by its first 14 bytes) or an SGI RGB image.
bool VTImageIsBMPFile(const VTString& path);
bool VTImageIsSGIRGBFile(const VTString& path);

// Reads an SGI RGB file (three channels of one byte, verbatim or run-length
// coded) into the image; an RGBA image gets alpha 255.
bool VTImageLoadRGBDataFromSGIRGB(const VTString& path, VTRGBImage* image);
