#include "VTOImageFile.h"

#include "VTOImage.h"

bool VTImageSaveRGBDataToPPM(const VTubyte*, const int*, const VTString&) { return false; }
bool VTImageSaveRGBDataToSGIRGB(const VTubyte*, const int*, const VTString&) { return false; }
bool VTImageSaveRGBDataToTIFF(const VTubyte*, const int*, const VTString&) { return false; }
bool VTImageSaveRGBDataToBMP(const VTubyte*, const int*, const VTString&) { return false; }
bool VTImageSaveRGBDataToGIF(const VTubyte*, const int*, const VTString&) { return false; }
bool VTImageSaveRGBDataToEPS(const VTubyte*, const int*, const VTString&, int) { return false; }

bool VTImageIsBMPFile(const VTString&) { return false; }
bool VTImageIsSGIRGBFile(const VTString&) { return false; }

bool VTImageLoadRGBDataFromSGIRGB(const VTString&, VTRGBImage*) { return false; }
