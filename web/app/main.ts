import { mount } from "svelte";
import App from "../ui/App.svelte";
import { platformClass, platformOf } from "./system";

document.documentElement.classList.add(platformClass(platformOf(navigator.userAgent)));

const target = document.getElementById("app");
if (target) mount(App, { target });
