/*
 * Forwards a frame's plan to a GLFillRenderer held behind a pointer, and counts the framebuffer
 * changes a plan causes. Create hands out an object only once its renderer has initialised.
 */
#include "platform/d3d9/bench/PlainGLFills.h"

#include "platform/d3d9/bench/GLFillRenderer.h"

#include <utility>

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

int PlanWorkBatches(const FillPlan& plan)
{
    // Starts at one for the copy to the window. Clearing target 0 and then drawing into 0 and 1
    // gives {0, -1} and {0, 1}, so 3 in total.
    int batches = 1;
    std::pair<int, int> open{-1, -1};
    for (const FillStep& step : plan.steps)
    {
        const std::pair<int, int> framebuffer{step.target,
                                              step.kind == FillStep::Kind::Clear ? -1 : step.secondTarget};
        // A step with nothing to draw neither counts nor ends the open run.
        if (step.kind == FillStep::Kind::Clear || !step.rects.empty() || !step.quads.empty())
        {
            batches += framebuffer != open ? 1 : 0;
            open = framebuffer;
        }
    }
    return batches;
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
