/*
 * Sets up the platform crop editor for the picture upload: a 300 by 150 crop, scale from 0.2 to
 * 10, no rotation, a layout of six tagged buttons whose taps call back into the editor, and a save
 * button whose tint the transform hooks switch.
 */
#include "web/ImageEditor.h"

namespace ui = platform::ui;

namespace {
// Tags of the layout's controls.
enum Control { SaveControl = 1, CancelControl, ResetControl, SquareControl, LandscapeControl, PortraitControl };
}  // namespace

// The constructor is protected and loadView calls shared_from_this, so create is how an editor
// comes to be owned by a shared_ptr.
std::shared_ptr<ImageEditor> ImageEditor::create(const std::string& layoutName) {
    return std::shared_ptr<ImageEditor>(new ImageEditor(layoutName));
}

ImageEditor::ImageEditor(const std::string& layoutName) : CropEditor(layoutName) {
    cropSize = {300, 150};
    minimumScale = 0.2;
    maximumScale = 10;
    rotateEnabled = false;
}

// The layout: save and cancel, reset, and the three aspect actions.
std::shared_ptr<ui::View> ImageEditor::loadView() {
    auto root = std::make_shared<ui::View>();
    // Buttons hold the editor weakly, so they do not keep it alive; a tap after it is freed does
    // nothing.
    std::weak_ptr<ImageEditor> weak = std::static_pointer_cast<ImageEditor>(shared_from_this());
    auto control = [&](Control tag, std::function<void(ImageEditor&, const ui::View*)> action) {
        auto button = std::make_shared<ui::Button>();
        // Tags follow the enum: 1 for save through 6 for portrait.
        button->setTag(tag);
        // The button is captured as a raw pointer, so it does not keep itself alive through its
        // own handler.
        button->setTouchUpInside([weak, action, raw = button.get()] {
            if (auto editor = weak.lock()) action(*editor, raw);
        });
        root->addSubview(button);
        return button;
    };
    // Only the save button is kept, for the tint hooks.
    saveButton = control(SaveControl, [](ImageEditor& e, const ui::View*) { e.confirm(); });
    control(CancelControl, [](ImageEditor& e, const ui::View*) { e.cancel(); });
    control(ResetControl, [](ImageEditor& e, const ui::View*) { e.reset(true); });
    control(SquareControl, [](ImageEditor& e, const ui::View* sender) { e.setSquareAction(sender); });
    control(LandscapeControl, [](ImageEditor& e, const ui::View* sender) { e.setLandscapeAction(sender); });
    control(PortraitControl, [](ImageEditor& e, const ui::View* sender) { e.setLPortraitAction(sender); });
    return root;
}

// Each aspect action only replaces cropSize; the sender is not used.
void ImageEditor::setSquareAction(const ui::View*) { cropSize = {320, 320}; }
void ImageEditor::setLandscapeAction(const ui::View*) { cropSize = {320, 240}; }
void ImageEditor::setLPortraitAction(const ui::View*) { cropSize = {240, 320}; }

void ImageEditor::startTransformHook() {
    if (saveButton) saveButton->tintColour = ui::Colour{0, 49.0 / 255, 98.0 / 255, 1};
}

void ImageEditor::endTransformHook() {
    if (saveButton) saveButton->tintColour = ui::Colour{0, 128.0 / 255, 1, 1};
}
