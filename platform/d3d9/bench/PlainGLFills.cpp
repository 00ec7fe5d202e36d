#include "platform/d3d9/bench/PlainGLFills.h"

#include "platform/d3d9/bench/GLFillRenderer.h"

namespace fillbench
{

PlainGLFills::PlainGLFills() : renderer_(std::make_unique<GLFillRenderer>()) {}

PlainGLFills::~PlainGLFills() = default;

std::unique_ptr<PlainGLFills> PlainGLFills::Create(UINT windowWidth, UINT windowHeight, FillWindow window)
{
    std::unique_ptr<PlainGLFills> fills(new PlainGLFills());
    if (!fills->renderer_->Initialise(windowWidth, windowHeight, window))
        fills.reset();
    return fills;
}

bool PlainGLFills::DrawFrame(const FillPlan& plan)
{
    return renderer_->DrawFrame(plan);
}

bool PlainGLFills::DrawFrameStepByStep(const FillPlan& plan, std::vector<double>& stepMs)
{
    return renderer_->DrawFrame(plan, &stepMs);
}

} // namespace fillbench
