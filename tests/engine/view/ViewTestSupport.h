// A view drawn into an off-screen context, and frame sets that report a
// given box, for the view tests.
#pragma once

#include <gtest/gtest.h>

#include <GL/gl.h>

#include "GLTestSupport.h"
#include "VTOBoundingBox.h"
#include "VTODrawContext.h"
#include "VTOFrameSet.h"
#include "VTONavigationHandler.h"
#include "VTOView.h"

namespace vorntest {

// Counts the repaint requests of a view.
class RecordingDelegate : public VTViewInvalidateDelegate {
public:
    void Invalidate(bool immediate) override {
        ++calls;
        if (immediate) ++immediateCalls;
    }
    int calls = 0;
    int immediateCalls = 0;
};

inline VTBoundingBox MakeBox(float x0, float y0, float z0, float x1, float y1, float z1) {
    VTBoundingBox box;
    box.min.Set(x0, y0, z0);
    box.max.Set(x1, y1, z1);
    return box;
}

// A new frame set with the given number of (empty) frames whose box is
// `box`; nobody holds a reference to it yet.
inline VTFrameSet* MakeFrameSet(const VTBoundingBox& box, int frames) {
    VTFrameSet* fs = new VTFrameSet();
    fs->SetUserBoundingBox(box);
    fs->SetNumFrames(frames);
    return fs;
}

class ViewFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;

    void SetUp() override {
        ASSERT_TRUE(m_gl.IsValid());
        m_view.SetRenderContext(&m_gl.Context());
        ASSERT_TRUE(m_gl.MakeCurrent());
    }
    void TearDown() override { m_view.DetachRenderContext(); }

    VTDrawContext* DC() { return m_view.GetDrawContext(); }
    VTNavigationHandler* Nav() { return m_view.GetNavigationHandler(); }

    // What a drawing does before the model: projection and camera.
    void SetupCamera() {
        m_view.SetupProjection(DC(), true);
        m_view.SetupModelView(DC());
    }

    // The window position (origin bottom left) of a model point after Setup.
    bool Project(const VTVector& p, int out[2]) {
        SetupCamera();
        return DC()->ProjectToWindow(p, out);
    }

    OffscreenGL m_gl{kWidth, kHeight};
    VTView m_view{1};
};

// A 64 x 64 off-screen draw context, one model unit per pixel, looking down
// -z with the origin in the middle; cleared to black.
class CentredContextTest : public ::testing::Test {
protected:
    static constexpr int kSize = 64;
    void SetUp() override {
        ASSERT_TRUE(m_gl.IsValid());
        ASSERT_EQ(nullptr, m_dc.SetRenderContext(&m_gl.Context()));
        ASSERT_TRUE(m_dc.MakeCurrent());
        ASSERT_TRUE(m_dc.SetViewport(0, 0, kSize, kSize, 1));
        ASSERT_TRUE(m_dc.SetProjection(-40.0f, 40.0f, VTDrawContext::PROJECTION_ORTHOGRAPHIC,
                                       VTFloatRect(-32.0f, -32.0f, 32.0f, 32.0f), 1));
        m_dc.UpdateModelViewMatrix();
        m_dc.SetModelRadius(32.0f);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    void TearDown() override { m_dc.ReleaseRenderContext(); }

    OffscreenGL m_gl{kSize, kSize};
    VTDrawContext m_dc;
};

}  // namespace vorntest
