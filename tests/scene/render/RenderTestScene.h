#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "scene/core/Camera.h"
#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "scene/render/Image.h"
#include "scene/render/RenderOffscreen.h"
#include "scene/storage/Files.h"

// A 100 x 100 screen looking at world -1..1 on both axes: 50 pixels per unit, the origin at
// pixel (50, 50), world y up.
struct RenderScene {
  scene::World world;
  scene::Node* camera = nullptr;

  RenderScene() {
    world.setScreenSize({100, 100});
    camera = world.createNode("Camera");
    camera->setLocalPosition({0, 0, -10});
    auto* cam = camera->addComponent<scene::Camera>();
    cam->setOrthographicSize(1);
    cam->setAspect(1);
    world.setMainCamera(cam);
  }

  scene::Node* quad(const std::string& name, scene::Vec3 pos, scene::Vec2 size, scene::Color c,
                    const std::string& texture = {}) {
    scene::Node* n = world.createNode(name);
    n->setLocalPosition(pos);
    scene::Drawable& d = n->addDrawable();
    d.setSize(size);
    d.setColor(c);
    d.setTexture(texture);
    return n;
  }
};

// Pixel colours compared with a tolerance for rounding in blending and sampling.
inline ::testing::AssertionResult near(scene::OffscreenRenderer::Rgba p, int r, int g, int b,
                                       int tol = 3) {
  if (std::abs(p.r - r) <= tol && std::abs(p.g - g) <= tol && std::abs(p.b - b) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "pixel (" << int{p.r} << "," << int{p.g} << "," << int{p.b} << ") expected (" << r
         << "," << g << "," << b << ")";
}

// A resource folder of its own for one test, made the resource root while it lives.
class TempResources {
 public:
  TempResources() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string leaf =
        std::string("orbelle_render_") + info->test_suite_name() + "_" + info->name();
    for (char& ch : leaf)
      if (ch == '/') ch = '_';
    root_ = (std::filesystem::temp_directory_path() / leaf).string();
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    previous_ = scene::resourceRoot();
    scene::setResourceRoot(root_);
  }
  ~TempResources() {
    scene::setResourceRoot(previous_);
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  TempResources(const TempResources&) = delete;
  TempResources& operator=(const TempResources&) = delete;

  // Writes an RGBA picture (rows top to bottom) as a PNG resource.
  void png(const std::string& name, int w, int h, const std::vector<uint8_t>& rgba) {
    scene::Image img{w, h, rgba};
    const std::string path = root_ + "/" + name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(scene::writeAllBytes(path, scene::encodePng(img)));
  }
  const std::string& root() const { return root_; }

 private:
  std::string root_;
  std::string previous_;
};
