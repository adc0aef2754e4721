// First, so that every module that looks for idle callbacks finds them.
import "../lib/idle";
import "../settings/tokens.css";
import "../settings/panels.css";
import platform from "../platform";
import { services } from "./services";
import { mountApp, startInterface, storedLanguageSetting } from "./start";
import { platformName } from "./system";

void startInterface({
  platform,
  services,
  platformName,
  root: document.documentElement,
  languageSetting: storedLanguageSetting,
  mount: () => mountApp(services),
});
