#pragma once
// The crop editor screen of the picture upload: the platform's crop editor with
// its own settings, three aspect actions and a save button tinted while a crop
// is being made and uploaded.
#include <memory>
#include <string>

#include "platform/media/CropEditor.h"
#include "platform/ui/View.h"

class ImageEditor : public platform::media::CropEditor {
public:
    // Made with its layout's name; sets its crop size, scale limits and rotation.
    static std::shared_ptr<ImageEditor> create(const std::string& layoutName);

    std::shared_ptr<platform::ui::Button> saveButton;

    void setSquareAction(const platform::ui::View* sender);
    void setLandscapeAction(const platform::ui::View* sender);
    void setLPortraitAction(const platform::ui::View* sender);

protected:
    explicit ImageEditor(const std::string& layoutName);
    std::shared_ptr<platform::ui::View> loadView() override;
    void startTransformHook() override;
    void endTransformHook() override;
};
