// The page view's zoom: the page-view store and the zoom controller.
export * from "./pageView.svelte";
export * from "./controller";
