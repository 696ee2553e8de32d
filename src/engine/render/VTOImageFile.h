// Image files: the writers behind VTRGBImage::Save (binary PPM, SGI RGB,
// TIFF, BMP, GIF87a, EPS), the file tests behind VTRGBImage::GetFileFormat
// and the SGI RGB reader behind VTRGBImage::Load.
//
// The writers take pixels in the image layout (rows bottom row first, tightly
// packed, R, G, B per pixel; the EPS writer also takes the bytes per pixel),
// the size (width, height) and the path, write one file and return true on
// success. The formats are not written yet: every writer, test and reader
// answers false.
#pragma once

#include "VTODefs.h"
#include "VTOString.h"

class VTRGBImage;

bool VTImageSaveRGBDataToPPM(const VTubyte* pixels, const int size[2], const VTString& path);
bool VTImageSaveRGBDataToSGIRGB(const VTubyte* pixels, const int size[2], const VTString& path);
bool VTImageSaveRGBDataToTIFF(const VTubyte* pixels, const int size[2], const VTString& path);
bool VTImageSaveRGBDataToBMP(const VTubyte* pixels, const int size[2], const VTString& path);
bool VTImageSaveRGBDataToGIF(const VTubyte* pixels, const int size[2], const VTString& path);
bool VTImageSaveRGBDataToEPS(const VTubyte* pixels, const int size[2], const VTString& path, int bytesPerPixel);

// Whether the file is a BMP (by its first 14 bytes) or an SGI RGB image.
bool VTImageIsBMPFile(const VTString& path);
bool VTImageIsSGIRGBFile(const VTString& path);

// Reads an SGI RGB file into the image (3 bytes per pixel).
bool VTImageLoadRGBDataFromSGIRGB(const VTString& path, VTRGBImage* image);
