// The small scene of the exporter tests: a view in its own 64 x 48
// off-screen context showing three frame sets, one unlit box each in red,
// green and blue, on a plain background; its animation has three steps.
#pragma once

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "BoxFrameSet.h"
#include "GLTestSupport.h"
#include "ImageReaders.h"
#include "VTOAPIPropertyIDs.h"
#include "VTOAnimationControl.h"
#include "VTOImage.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"
#include "VTOView.h"
#include "VTOViewSettings.h"

namespace exporterscene {

// The names in a folder, sorted.
inline std::vector<std::string> FilesIn(const std::string& folder) {
    std::string listing;
    vorntest::RunCommand("ls -A '" + folder + "'", &listing);
    std::vector<std::string> names;
    std::istringstream lines(listing);
    std::string line;
    while (std::getline(lines, line))
        if (!line.empty()) names.push_back(line);
    std::sort(names.begin(), names.end());
    return names;
}

const vorntest::RGB kBoxColors[3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

class ExporterScene : public ::testing::Test {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    void SetUp() override {
        ASSERT_TRUE(m_gl.IsValid());
        m_view.SetRenderContext(RC());
        m_view.SetViewport(0, 0, kWidth, kHeight);
        m_view.GetSettings()->GetAxisCross()->SetShowFixedAxis(false);
        // No texts over the small picture.
        m_view.GetSettings()->SetShowTitle(false);
        m_view.GetSettings()->SetShowStateInfo(false);
        m_view.GetSettings()->SetShowFrameNumber(false);
        m_view.GetBackground()->SetColors(VTColorUbyte(40, 50, 60));
        for (int i = 0; i < 3; ++i) {
            VTFrameSet* frameSet = new VTFrameSet();
            const vorntest::RGB& c = kBoxColors[i];
            vorntest::AddBoxPart(frameSet, VTVector(-1, -1, -1), VTVector(1, 1, 1),
                                 VTColor(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f));
            VTRefCountClass::AddRef(frameSet);
            ASSERT_GE(m_view.AddFrameSet(frameSet), 0);
            m_frameSets[i] = frameSet;
        }
        ASSERT_TRUE(m_view.SetCurrentFramePosition(VTFramePosition(0, 0)));
        m_view.ResetView(false);
        ASSERT_TRUE(m_view.GetAnimationControl()->CreateDefaultAnimationFrames());
        ASSERT_EQ(m_view.GetAnimationControl()->GetNumAnimationSteps(), 3);
        // The view's own picture is this colour until it draws.
        ASSERT_TRUE(m_gl.MakeCurrent());
        glClearColor(1 / 255.0f, 2 / 255.0f, 3 / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
    }
    void TearDown() override {
        m_view.DetachRenderContext();
        m_view.RemoveFrameSets(0);
        for (VTFrameSet*& frameSet : m_frameSets) {
            VTRefCountClass::Release(frameSet);
            frameSet = nullptr;
        }
    }

    VTRenderContext* RC() { return &m_gl.Context(); }
    static vorntest::RGB Background() { return vorntest::RGB{40, 50, 60}; }

    void SetCycle(bool cycle) {
        VTPropertyGroup group(0, VT_CT_ANIMATION_CONTROL);
        group.SetBool(VT_PB_AC_CYCLE, cycle);
        ASSERT_TRUE(m_view.GetAnimationControl()->ApplyPropertyGroup(group));
    }

    // A new image with one reference (RGBA when asked).
    static VTRGBImage* NewImage(bool rgba) {
        VTRGBImage* image = rgba ? new VTRGBAImage() : new VTRGBImage();
        VTRefCountClass::AddRef(image);
        return image;
    }

    vorntest::OffscreenGL m_gl{kWidth, kHeight};
    VTView m_view{1};
    VTFrameSet* m_frameSets[3] = {nullptr, nullptr, nullptr};
};

}  // namespace exporterscene
