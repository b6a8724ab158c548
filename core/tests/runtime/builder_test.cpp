// CurtainRuntimeBuilder: the core defaults, the chain operations, and what
// reaches the engine.
#include "core/core_impl/clamshell.h"
#include "runtime_fixture.h"

namespace runtime_test {
namespace {

// Minimal extension objects that only say who they are.
class NamedStrategy final : public traits::UnlockStrategy {
 public:
  explicit NamedStrategy(std::string id) : id_(std::move(id)) {}
  std::string id() const override { return id_; }
  Text display_name() const override { return Text("backend:plugin.test"); }
  std::string source() const override { return "test"; }
  bool is_enabled(const curtain_core::models::CurtainSettings&) const override { return false; }
  void reset() override {}

 private:
  std::string id_;
};

class NamedProvider final : public traits::CurtainContentProvider {
 public:
  explicit NamedProvider(std::string id) : id_(std::move(id)) {}
  std::string id() const override { return id_; }
  Text display_name() const override { return Text("backend:plugin.test"); }
  std::string source() const override { return "test"; }
  bool is_active(const curtain_core::models::CurtainSettings&) const override { return true; }
  std::optional<curtain_core::models::ResolvedCurtainContent> resolve_for_screen(
      const curtain_core::models::PhysicalDisplay& display,
      const curtain_core::models::CurtainSettings&) const override {
    curtain_core::models::ResolvedCurtainContent content;
    content.screen_hardware_id = display.hardware_id;
    content.mode = "solid";
    content.metadata = nlohmann::json::object();
    content.resolved_by = id_;
    return content;
  }

 private:
  std::string id_;
};

template <class List>
std::vector<std::string> ids(const List& list) {
  std::vector<std::string> out;
  for (const auto& item : list) out.push_back(item->id());
  return out;
}

using Ids = std::vector<std::string>;

class BuilderTest : public RuntimeTest {};

TEST_F(BuilderTest, CoreDefaults) {
  CurtainRuntimeBuilder builder;
  EXPECT_EQ(builder.app_id, "hushcurtain");
  EXPECT_EQ(builder.product_name, "HushCurtain");
  EXPECT_EQ(builder.config_file_name, "config.json");
  EXPECT_EQ(builder.bridge_file_name, "bridge.json");
  EXPECT_EQ(builder.preferred_bridge_port, 47833);
  EXPECT_EQ(ids(builder.unlock_strategies()), Ids{"core.password_unlock"});
  EXPECT_EQ(ids(builder.content_providers()), Ids{"core.unified_curtain_content"});
  EXPECT_EQ(ids(builder.sleep_guards()),
            (Ids{"core.standard_sleep_guard", "core.clamshell_sleep_guard"}));
  EXPECT_TRUE(builder.default_extensions().empty());
  EXPECT_EQ(builder.extension_rpc(), nullptr);
  // The clamshell guard's marker lives in the data folder, made owner-only.
  EXPECT_TRUE(std::filesystem::is_directory(data_dir()));
  EXPECT_EQ(mode_of(data_dir()), 0700u);
}

TEST_F(BuilderTest, ChainOperations) {
  CurtainRuntimeBuilder builder;
  std::atomic<bool> first_released{false};
  auto first = std::make_unique<RecordingExtension>();
  first->destroyed = &first_released;
  auto second = std::make_unique<RecordingExtension>();
  traits::ExtensionRpcHandler* second_ptr = second.get();

  builder.with_unlock_strategy(std::make_unique<NamedStrategy>("apex.display_hardware_gate"))
      .with_unlock_strategy(std::make_unique<NamedStrategy>("apex.hotspot_sequence"))
      .with_priority_curtain_provider(std::make_unique<NamedProvider>("first.priority"))
      .with_priority_curtain_provider(std::make_unique<NamedProvider>("second.priority"))
      .with_default_extension("apex.hotspot", {{"enabled", false}})
      .with_default_extension("apex.display_gate", {{"strictUnplugLockdown", true}})
      .with_default_extension("apex.hotspot", {{"enabled", true}})
      .with_extension_rpc(std::move(first));
  EXPECT_FALSE(first_released.load());
  builder.with_extension_rpc(std::move(second));

  EXPECT_EQ(ids(builder.unlock_strategies()),
            (Ids{"core.password_unlock", "apex.display_hardware_gate", "apex.hotspot_sequence"}));
  EXPECT_EQ(ids(builder.content_providers()),
            (Ids{"second.priority", "first.priority", "core.unified_curtain_content"}));
  EXPECT_EQ(builder.default_extensions().size(), 2u);
  EXPECT_EQ(builder.default_extensions().at("apex.hotspot"), Json({{"enabled", true}}));
  EXPECT_TRUE(first_released.load());
  EXPECT_EQ(builder.extension_rpc().get(), second_ptr);
}

TEST_F(BuilderTest, IdentityListsAndDefaultsReachTheEngine) {
  CurtainRuntimeBuilder builder = test_builder();
  builder.with_unlock_strategy(std::make_unique<NamedStrategy>("test.strategy"))
      .with_priority_curtain_provider(std::make_unique<NamedProvider>("test.provider"))
      .with_default_extension("test.ext", {{"on", true}});
  start(std::move(builder));

  const Json snapshot = call_main("get_snapshot").value();
  Ids plugins;
  for (const auto& plugin : snapshot["registeredPlugins"]) {
    plugins.push_back(plugin["slot"].get<std::string>() + ":" + plugin["id"].get<std::string>());
  }
  EXPECT_EQ(
      plugins,
      (Ids{"unlock_strategy:core.password_unlock", "unlock_strategy:test.strategy",
           "unlock_strategy:core.biometric_touch_id", "curtain_content:test.provider",
           "curtain_content:core.unified_curtain_content", "sleep_guard:core.standard_sleep_guard",
           "sleep_guard:core.clamshell_sleep_guard"}));
  // The provider inserted first resolves every display.
  for (const auto& [id, cover] : snapshot["resolvedScreenCurtains"].items()) {
    EXPECT_EQ(cover["resolvedBy"], "test.provider") << id;
  }
  EXPECT_EQ(snapshot["capabilities"]["appId"], "com.test.runtime");
  EXPECT_EQ(snapshot["capabilities"]["bridgeConfigPath"],
            (data_dir() / "bridge-test.json").string());
  EXPECT_EQ(snapshot["settings"]["extensions"]["test.ext"], Json({{"on", true}}));
  EXPECT_TRUE(std::filesystem::exists(data_dir() / "config-test.json"));
  // The extension handler answers "invoke_extension" through the managed slot.
  auto reply = call_main("invoke_extension", {{"method", "test.m"}, {"params", nullptr}});
  ASSERT_TRUE(reply.ok) << reply.json_text;
  EXPECT_EQ(reply.value(), Json({{"handled", "test.m"}}));
}

TEST_F(BuilderTest, WithoutAnExtensionInvokeExtensionSaysSo) {
  start(test_builder(/*with_extension=*/false));
  auto reply = call_main("invoke_extension", {{"method", "test.m"}, {"params", nullptr}});
  ASSERT_FALSE(reply.ok);
  EXPECT_EQ(reply.value(), Json("Extension method `test.m` has no handler registered"));
}

TEST_F(BuilderTest, AContextTheFrameworkRefusesFailsTheBuild) {
  deskapp::Context context = test_context();
  context.windows.push_back(context.windows.front());  // "main" twice
  auto built = test_builder().build(std::move(context), sim_->backend());
  EXPECT_FALSE(built.ok());
}

}  // namespace
}  // namespace runtime_test
