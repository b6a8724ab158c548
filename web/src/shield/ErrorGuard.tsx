import { Component, type ReactNode } from "react";

interface ErrorGuardProps {
  fallback: ReactNode;
  children: ReactNode;
}

/** Shows `fallback` instead of children that threw while rendering. */
export class ErrorGuard extends Component<ErrorGuardProps, { failed: boolean }> {
  state = { failed: false };

  static getDerivedStateFromError() {
    return { failed: true };
  }

  componentDidCatch(error: unknown) {
    console.error("A lock-screen layer failed to draw", error);
  }

  render() {
    return this.state.failed ? this.props.fallback : this.props.children;
  }
}
