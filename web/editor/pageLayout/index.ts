export { PageLayoutController, type LayoutHost, type LayoutSettings, type PageSender, type PageLayoutParts } from "./controller";
export { runningRecord } from "./running";
export { settingsPageSource } from "./source";
export { RunningController, type RunningEditRecord, type RunningMenu, type RunningHost } from "./runningController";
export { BlockMenuController, type BlockMenu, type BlockMenuHost, type ImageMenu, type TableMenu } from "./blockMenu";
